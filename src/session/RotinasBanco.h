#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace data {
class Connection;
class Query;
} // namespace data

// Routines shared by the module's windows. Those that touch the database run on the
// given connection, or on Global_Library().DBXConnection in the forms without one;
// database errors reach the caller as base::Error of the database kind.
namespace session {

// The database server's current date and time.
QDateTime DataHoraServidor(data::Connection &connection);
QDateTime DataHoraServidor();

// The current company's logo (a Windows bitmap, with or without the 8-byte graphic
// header), or a null image when there is none or it cannot be read. Never fails.
QImage LogotipoEmpresa(data::Connection &connection);
QImage LogotipoEmpresa();

// Deletes every scratch row (CLAUSULA_IN) of the key.
void LimpaClausulaIn(data::Connection &connection, int Chave);
void LimpaClausulaIn(int Chave);

// Inserts one scratch row under the key, with the value in the column its type calls
// for: short, int, float, double and unsigned char in NUMERO; QDateTime in DATA;
// QString in CARACTER. Any other type (bool, qint64, an invalid variant, ...) fails
// with "Tipo de dado inválido!" and inserts nothing.
void InsereClausulaIn(data::Connection &connection, int Chave, const QVariant &Dados);
void InsereClausulaIn(int Chave, const QVariant &Dados);

// Inserts one scratch row under the key for each value, as InsereClausulaIn would,
// in a few statements instead of one per value (one for up to a few hundred values
// of one column), so that a long list costs one round trip to a server. Every value
// is checked first: one of another type fails with "Tipo de dado inválido!" and
// nothing is inserted. An empty list runs no statement.
void InsereClausulaInLista(data::Connection &connection, int Chave, const QVariantList &Dados);

// Replaces the marker by the replacement in every line of the query's statement text.
// A marker split across two lines is not found.
void SubstituiSQL(data::Query &Query, const QString &marcador, const QString &substituto);

// The text with every occurrence of antigo (letter case significant) replaced by novo,
// left to right; replaced text is never searched again, and an empty antigo is never
// found.
QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo);

} // namespace session
