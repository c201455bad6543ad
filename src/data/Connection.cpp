/*
 * Holds one database session behind an engine-specific dialect, which does the connecting and
 * running. open connects on demand, runs the open hooks and announces the session; executeRaw
 * calls it before each statement, so callers need not open first. A changed database, user,
 * password or set of host names closes an open session, and the next statement connects with the
 * new values. The session lives in the dialect, so it must be closed before the dialect is
 * replaced.
 */
#include "Connection.h"

#include "base/Error.h"
#include "Logging_p.h"
#include "StatementResult_p.h"

#include <QElapsedTimer>

namespace data {

Connection::Connection(QObject *parent)
    : QObject(parent)
    , m_dialect(Dialect::create(Dialect::engineOf(QString())))
{
}

Connection::~Connection()
{
    close();
}

// Closes before storing, so the closing log line still shows the old database. An equal value
// keeps the session.
void Connection::changeParam(QString &slot, const QString &value)
{
    if (slot == value)
        return;
    if (m_open)
        close();
    slot = value;
}

void Connection::setDatabase(const QString &database)
{
    // Without this return, setting the same name again would replace the dialect under an open
    // session, since changeParam closes nothing for an equal value.
    if (database == m_database)
        return;
    changeParam(m_database, database);
    m_dialect = Dialect::create(Dialect::engineOf(m_database), m_hostNames);
    // The new dialect has not been given the waiting hook yet, so it is handed over again.
    m_dialect->setWhileWaiting(m_whileWaiting);
}

void Connection::setHostNames(const HostNames &names)
{
    // The dialect keeps what it ran on the open session; a new one starts with a new session.
    if (m_open)
        close();
    m_hostNames = names;
    m_dialect = Dialect::create(engine(), m_hostNames);
    m_dialect->setWhileWaiting(m_whileWaiting);
}

void Connection::setUserName(const QString &userName)
{
    changeParam(m_userName, userName);
}

void Connection::setPassword(const QString &password)
{
    changeParam(m_password, password);
}

void Connection::setParam(const QString &name, const QString &value)
{
    // Upper-case keys make names case-insensitive; param and removeParam convert the same way.
    m_params.insert(name.toUpper(), value);
}

void Connection::removeParam(const QString &name)
{
    m_params.remove(name.toUpper());
}

std::optional<QString> Connection::param(const QString &name) const
{
    const auto it = m_params.constFind(name.toUpper());
    if (it == m_params.cend())
        return std::nullopt;
    return *it;
}

Engine Connection::engine() const
{
    return m_dialect->engine();
}

const Dialect &Connection::dialect() const
{
    return *m_dialect;
}

Dialect &Connection::dialect()
{
    return *m_dialect;
}

bool Connection::isOpen() const
{
    return m_open;
}

bool Connection::sessionLost() const
{
    return m_open && m_dialect->sessionBroken();
}

bool Connection::sessionLost(const StatementError &error) const
{
    // Either the dialect already reports the session as broken, or it judges so from this error.
    return sessionLost() || (m_open && m_dialect->sessionLost(error));
}

void Connection::cancelRunning()
{
    m_dialect->cancelRunning();
}

void Connection::setWhileWaiting(std::function<void()> hook)
{
    m_whileWaiting = std::move(hook);
    m_dialect->setWhileWaiting(m_whileWaiting);
}

void *Connection::nativeHandle() const
{
    return m_open ? m_dialect->nativeHandle() : nullptr;
}

void Connection::dropSentAhead()
{
    if (m_open)
        m_dialect->dropSentAhead();
}

int Connection::executeRaw(const QString &statement, const QVariantList &values)
{
    open();
    QVariantList engineValues;
    engineValues.reserve(values.size());
    for (const QVariant &v : values)
        engineValues << m_dialect->text().toDriver(v);
    StatementResult result;
    StatementError error;
    if (!m_dialect->run(statement, engineValues, result, error)) {
        // A lost session is closed at once, so the next statement reconnects and rollBack has
        // nothing to do. After other errors the session stays open, and the caller ends its own
        // transaction.
        if (sessionLost(error))
            close();
        throw base::Error(base::Error::Kind::Database, error.text);
    }
    Q_EMIT executed(statement);
    return result.rowsAffected;
}

void Connection::addOpenHook(std::function<void(Connection &)> hook)
{
    // A hook added while the session is open first runs at the next open.
    m_openHooks.push_back(std::move(hook));
}

void Connection::setAfterConnect(std::function<void(Connection &)> hook)
{
    m_afterConnect = std::move(hook);
}

void Connection::open()
{
    if (m_open) {
        if (!sessionLost())
            return;
        qCInfo(lcSession) << "sessão perdida em" << m_dialect->shownDatabase(m_database) << "- conectando de novo";
        close();
    }
    if (m_database.trimmed().isEmpty()) {
        const QString key = m_hostNames.databaseKey.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_hostNames.databaseKey);
        throw base::Error(QStringLiteral("Banco de dados não informado: o nome do servidor%1 está vazio.").arg(key));
    }

    QElapsedTimer clock;
    clock.start();
    // A failed connect leaves no half-open session behind.
    m_dialect->connect(m_database, m_userName, m_password, m_limits);
    // Set before the hooks run: a hook that calls executeRaw enters open again, which must return
    // instead of connecting a second time.
    m_open = true;
    qCInfo(lcSession).nospace() << "conectado a " << m_dialect->shownDatabase(m_database) << " em "
                                << clock.elapsed() << " ms";

    try {
        for (auto &hook : m_openHooks)
            hook(*this);
    } catch (...) {
        // A session is kept only when every open hook succeeded, so a later open starts over and
        // runs them all again.
        close();
        throw;
    }
    Q_EMIT connected();
    if (m_afterConnect)
        m_afterConnect(*this);
}

void Connection::close()
{
    if (!m_open)
        return;
    // Sent while the session is still connected, so listeners can release what depends on it;
    // disconnected follows once isOpen is false.
    Q_EMIT aboutToClose();
    m_dialect->disconnect();
    m_open = false;
    qCInfo(lcSession) << "conexão fechada:" << m_dialect->shownDatabase(m_database);
    Q_EMIT disconnected();
}

} // namespace data
