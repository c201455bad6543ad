/*
 * Builds one INSERT text up front and sends it again for each row, with only the values changing.
 */
#include "BulkInsert.h"

#include "base/Error.h"
#include "data/Connection.h"

namespace schema {

BulkInsert::BulkInsert(data::Connection &connection, const QString &table, const QStringList &columns)
    : m_dialect(&connection.dialect())
    , m_connection(&connection)
    , m_table(table)
    , m_columns(int(columns.size()))
{
    QStringList marks;
    // Placeholders are numbered from 1, in column order.
    for (int i = 1; i <= m_columns; ++i)
        marks << m_dialect->text().positional(i);
    m_sql = m_dialect->text().translate(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
}

void BulkInsert::add(const QVariantList &values)
{
    // Checked only in builds with assertions enabled.
    Q_ASSERT(values.size() == m_columns);
    try {
        m_connection->executeRaw(m_sql, values);
    } catch (const base::Error &e) {
        // Only database errors gain the table's name; other kinds pass through unchanged.
        if (e.kind() != base::Error::Kind::Database)
            throw;
        throw base::Error(base::Error::Kind::Database, QStringLiteral("%1: %2").arg(m_table, e.message()));
    }
    // Reached only when the insert succeeded, so failed rows are not counted.
    ++m_count;
}

} // namespace schema
