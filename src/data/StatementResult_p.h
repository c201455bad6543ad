#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace data {

// What the engine declares about a result column, before the values are looked at.
// Number: a number of no declared scale; None: nothing declared.
enum class Declared { None, Integer, Decimal, Number, DateTime, Text, Blob };

// The whole result of one statement as a dialect reads it.
struct StatementResult
{
    QStringList names;
    QVector<Declared> declared;
    QVector<QVector<QVariant>> rows;
    int rowsAffected = 0;
};

// Why a statement failed.
struct StatementError
{
    QString text;       // as the user reads it
    QString code;       // the engine's own code (a SQLSTATE, an extended result code)
    QString engineText; // the engine's own words, for the diagnostics
};

} // namespace data
