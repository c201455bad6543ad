/*
 * Picks the dialect or statement writer for an engine and holds behaviour the engines share.
 * engineOf() turns a database parameter into an Engine, which create() or textFor() turns into the
 * matching object.
 */
#include "Dialect.h"

#include "Dialects_p.h"
#include "StatementResult_p.h"

#include <QScopedValueRollback>

namespace data {

std::unique_ptr<Dialect> Dialect::create(Engine engine, const HostNames &names)
{
    if (engine == Engine::PostgreSQL)
        return createPostgresDialect(names);
    return createSqliteDialect(names);
}

std::unique_ptr<StatementText> Dialect::textFor(Engine engine, const HostNames &names)
{
    if (engine == Engine::PostgreSQL)
        return createPostgresText(names);
    return createSqliteText(names);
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
    // The timer is invalid before the first call, so the first wait runs the hook at once.
    if (m_sinceWaited.isValid() && m_sinceWaited.elapsed() < kWaitStepMs)
        return;
    // Rolled back even when the hook throws, so later waits can still call it.
    const QScopedValueRollback inside(m_inWhileWaiting, true);
    // Copied: the hook may replace itself.
    const std::function<void()> hook = m_whileWaiting;
    hook();
    // Started after the hook returns, so a slow hook's own time does not use up the pause.
    m_sinceWaited.start();
}

StatementError Dialect::overlapError()
{
    return StatementError{QStringLiteral("Outra instrução ainda está em andamento nesta conexão."), {}, {}};
}

} // namespace data
