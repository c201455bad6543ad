#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace data {
class Connection;
class Dialect;
}

namespace schema {

// Inserts many rows into one table through one prepared statement, on any
// engine: the table is named schema-qualified (voran_pec.registro_abate) and the
// dialect maps the name and the values; the engine keeps the statement prepared. Meant to run inside the caller's
// transaction. The connection must be open and outlive the object.
class BulkInsert
{
public:
    BulkInsert(data::Connection &connection, const QString &table, const QStringList &columns);

    // One row, a value per column in order; throws base::Error (database kind).
    void add(const QVariantList &values);
    int count() const { return m_count; }

private:
    const data::Dialect *m_dialect;
    data::Connection *m_connection;
    QString m_table;
    int m_columns;
    QString m_sql;
    int m_count = 0;
};

} // namespace schema
