#include "BulkInsert.h"

#include "data/Connection.h"
#include "data/Error.h"

#include <QSqlError>

namespace schema {

BulkInsert::BulkInsert(data::Connection &connection, const QString &table, const QStringList &columns)
    : m_dialect(&connection.dialect())
    , m_table(table)
    , m_columns(int(columns.size()))
    , m_query(connection.handle())
{
    QStringList marks;
    for (int i = 0; i < m_columns; ++i)
        marks << QStringLiteral("?");
    const QString sql = m_dialect->translate(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(table, columns.join(QStringLiteral(", ")),
                                                      marks.join(QStringLiteral(", "))));
    if (!m_query.prepare(sql))
        throw data::DatabaseError(QStringLiteral("%1: %2").arg(table, m_query.lastError().text()));
}

void BulkInsert::add(const QVariantList &values)
{
    Q_ASSERT(values.size() == m_columns);
    for (int i = 0; i < m_columns; ++i)
        m_query.bindValue(i, m_dialect->toDriver(values[i]));
    if (!m_query.exec())
        throw data::DatabaseError(QStringLiteral("%1: %2").arg(m_table, m_query.lastError().text()));
    ++m_count;
}

} // namespace schema
