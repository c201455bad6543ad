#include "Connection.h"

#include "Error.h"
#include "Logging_p.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSqlError>

namespace data {

namespace {

QAtomicInt g_connectionSerial;

} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent)
    // Qt's connection names are process-wide, and a process may hold more than one copy
    // of this layer (a host of libr08.so that has its own): the address keeps them apart.
    , m_qtName(QStringLiteral("r08-connection-%1-%2")
                   .arg(g_connectionSerial.fetchAndAddRelaxed(1))
                   .arg(quintptr(this), 0, 16))
    , m_dialect(Dialect::create(Dialect::engineOf(QString())))
{
}

Connection::~Connection()
{
    close();
}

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
    if (database == m_database)
        return;
    changeParam(m_database, database);
    m_dialect = Dialect::create(Dialect::engineOf(m_database), m_hostNames);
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
    if (!m_open)
        return false;
    const QSqlDatabase db = handle();
    return !db.isOpen() || m_dialect->sessionBroken(db);
}

bool Connection::sessionLost(const QSqlError &error) const
{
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

QSqlDatabase Connection::handle() const
{
    return QSqlDatabase::database(m_qtName, false);
}

void Connection::addOpenHook(std::function<void(Connection &)> hook)
{
    m_openHooks.push_back(std::move(hook));
}

void Connection::setAfterConnect(std::function<void(Connection &)> hook)
{
    m_afterConnect = std::move(hook);
}

void Connection::abandon()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_qtName);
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
        throw Error(QStringLiteral("Banco de dados não informado: o nome do servidor%1 está vazio.").arg(key));
    }

    QElapsedTimer clock;
    clock.start();
    // A failed step leaves no half-open connection behind.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_qtName);
        try {
            m_dialect->configure(db, m_database, m_limits);
            db.setUserName(m_userName);
            db.setPassword(m_password);
            while (!db.open()) {
                const QSqlError error = db.lastError();
                db.close();
                if (!m_dialect->retryOpen(db, error))
                    throw DatabaseError(m_dialect->openError(error));
            }
            m_dialect->sessionStarted(db);
        } catch (...) {
            m_dialect->sessionEnding();
            db = QSqlDatabase();
            abandon();
            throw;
        }
    }
    m_open = true;
    qCInfo(lcSession).nospace() << "conectado a " << m_dialect->shownDatabase(m_database) << " em "
                                << clock.elapsed() << " ms";

    try {
        for (auto &hook : m_openHooks)
            hook(*this);
    } catch (...) {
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
    Q_EMIT aboutToClose();
    m_dialect->sessionEnding();
    abandon();
    m_open = false;
    qCInfo(lcSession) << "conexão fechada:" << m_dialect->shownDatabase(m_database);
    Q_EMIT disconnected();
}

} // namespace data
