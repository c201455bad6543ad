#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

namespace data {

class Connection;
class DataSet;

// A statement on a connection. The text is a list of lines that callers add,
// replace and search line by line. Parameters are named (":name"), matched without
// regard to letter case; a name used several times takes one value everywhere.
// Values are typed by the QVariant they hold: int/qint64 (integer), double, QDate
// (date), QDateTime (date-time), QString (text), an invalid QVariant (null),
// untypedText() (read as the type of what it is compared with). Values are always
// bound apart from the text, and a text holding more than one statement is refused.
//
// The connection is not owned and must outlive the query.
class Query
{
public:
    explicit Query(Connection &connection);

    Connection &connection() const { return *m_connection; }

    QStringList &sql() { return m_lines; }
    const QStringList &sql() const { return m_lines; }
    void setSql(const QStringList &lines) { m_lines = lines; }
    void setSql(const QString &text); // split at line breaks
    void add(const QString &line) { m_lines.append(line); }
    void clear();
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    // The parameter names the text holds, upper-cased, in order of first occurrence.
    QStringList paramNames() const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }

    // Runs a statement without a result. Opens the connection first when it is
    // closed. Throws base::Error (database kind) with the database's text. Returns rows affected.
    int execute();
    // Runs a SELECT and returns every row in memory.
    DataSet open();
    // Sends the statement, with its parameters as they are now, ahead of the ones
    // the caller runs first, where the engine can work on several at once: the
    // open() or execute() that follows with the same text and values takes its
    // result, as it was when the engine ran it. Elsewhere it does nothing. Opens
    // the connection first when it is closed.
    void sendAhead();

private:
    Connection *m_connection;
    QStringList m_lines;
    QVector<std::pair<QString, QVariant>> m_params; // upper-cased name, value
};

} // namespace data
