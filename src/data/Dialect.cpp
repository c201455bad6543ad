#include "Dialect.h"

#include "DialectText_p.h"
#include "Dialects_p.h"
#include "FieldType.h"
#include "StatementResult_p.h"
#include "UntypedText.h"

#include <QScopedValueRollback>

namespace data {

std::unique_ptr<Dialect> Dialect::create(Engine engine, const HostNames &names)
{
    if (engine == Engine::PostgreSQL)
        return createPostgresDialect(names);
    return createSqliteDialect(names);
}

Engine Dialect::engineOf(const QString &database)
{
    const QString d = database.trimmed();
    const bool server = d.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
                     || d.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    return server ? Engine::PostgreSQL : Engine::SQLite;
}

QString Dialect::shownDatabase(const QString &database) const
{
    return database.trimmed();
}

void Dialect::waited()
{
    if (!m_whileWaiting || m_inWhileWaiting)
        return;
    if (m_sinceWaited.isValid() && m_sinceWaited.elapsed() < kWaitStepMs)
        return;
    const QScopedValueRollback inside(m_inWhileWaiting, true);
    // Copied: the hook may replace itself.
    const std::function<void()> hook = m_whileWaiting;
    hook();
    m_sinceWaited.start();
}

StatementError Dialect::overlapError()
{
    return StatementError{QStringLiteral("Outra instrução ainda está em andamento nesta conexão."), {}, {}};
}

QString Dialect::literal(const QVariant &v) const
{
    if (v.isNull() && !isUntypedText(v))
        return QStringLiteral("NULL");
    if (holdsInteger(v))
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return typedLiteral(v);
}

} // namespace data
