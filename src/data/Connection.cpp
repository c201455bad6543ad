#include "Connection.h"

#include "Error.h"
#include "StatementResult_p.h"

#include <QAtomicInt>
#include <algorithm>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <sqlite3.h>

namespace data {

namespace {

QAtomicInt g_connectionSerial;

bool isPostgresUrl(const QString &database)
{
    const QString d = database.trimmed();
    return d.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || d.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// How long a statement waits for another process's lock on a SQLite file.
constexpr int kSqliteBusyTimeoutMs = 5000;

// A server address fit to show: as it was given, without a password in it.
QString shownAddress(const QString &database)
{
    static const QRegularExpression password(QStringLiteral("^(\\w+://[^/@:]*:)[^/@]*@"));
    return database.trimmed().replace(password, QStringLiteral("\\1***@"));
}

QString sqlitePath(const QString &database)
{
    QString path = database.trimmed();
    if (path.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        path = path.mid(7);
    return path;
}

} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent)
    // Qt's connection names are process-wide, and a process may hold more than one copy
    // of this layer (a host of libr08.so that has its own): the address keeps them apart.
    , m_qtName(QStringLiteral("r08-connection-%1-%2")
                   .arg(g_connectionSerial.fetchAndAddRelaxed(1))
                   .arg(quintptr(this), 0, 16))
    , m_dialect(Dialect::create(Engine::SQLite))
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
    m_dialect = Dialect::create(isPostgresUrl(m_database) ? Engine::PostgreSQL : Engine::SQLite, m_hostNames);
}

void Connection::setHostNames(const HostNames &names)
{
    // The dialect keeps what it ran on the open session; a new one starts with a new session.
    if (m_open)
        close();
    m_hostNames = names;
    m_dialect = Dialect::create(engine(), m_hostNames);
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
    if (sessionLost())
        return true;
    if (!m_open || engine() != Engine::PostgreSQL)
        return false;
    // SQLSTATE class 08 (connection exception) and the server's shutdown codes:
    // admin_shutdown, crash_shutdown, cannot_connect_now.
    const QString state = error.nativeErrorCode();
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
        || state == QLatin1String("57P02") || state == QLatin1String("57P03");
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

void Connection::open()
{
    if (m_open) {
        if (!sessionLost())
            return;
        close();
    }

    QSqlDatabase db;
    if (engine() == Engine::PostgreSQL) {
        const QUrl url(m_database.trimmed());
        QString fault;
        if (!url.isValid() || url.port() == 0)
            fault = QStringLiteral("não é um endereço válido (postgresql://servidor[:porta]/banco)");
        else if (url.host().isEmpty())
            fault = QStringLiteral("falta o nome do servidor");
        else if (url.path().size() <= 1)
            fault = QStringLiteral("falta o nome do banco de dados depois do servidor");
        if (!fault.isEmpty())
            throw Error(QStringLiteral("Endereço de banco de dados inválido: %1 (%2)").arg(shownAddress(m_database), fault));
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_qtName);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setDatabaseName(url.path().mid(1));
    } else {
        const QString path = sqlitePath(m_database);
        const QFileInfo info(path);
        if (path.isEmpty())
            throw Error(QStringLiteral("Banco de dados não informado: o nome do servidor (SERVER NAME) está vazio."));
        if (!info.exists() || !info.isFile())
            throw Error(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
    }
    db.setUserName(m_userName);
    db.setPassword(m_password);

    // A failed step leaves no half-open connection behind.
    const auto abandon = [&](QSqlQuery *query) {
        if (query)
            *query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_qtName);
    };
    if (!db.open()) {
        const QString text = db.lastError().text();
        abandon(nullptr);
        throw DatabaseError(text);
    }

    if (engine() == Engine::SQLite) {
        // Opening never proves the file is a database; reading the schema does. A
        // file another process holds locked is a database all the same.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
            const QSqlError error = probe.lastError();
            abandon(&probe);
            const QString path = sqlitePath(m_database);
            switch (error.nativeErrorCode().toInt() & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                throw Error(QStringLiteral("O banco de dados está bloqueado por outro processo (ainda ocupado após %1 s): %2")
                                .arg(kSqliteBusyTimeoutMs / 1000)
                                .arg(path));
            case SQLITE_NOTADB:
                throw Error(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(path));
            default:
                throw Error(QStringLiteral("Não foi possível ler o banco de dados %1: %2").arg(path, error.text()));
            }
        }
        probe = QSqlQuery();
    }
    try {
        m_dialect->sessionStarted(db);
    } catch (...) {
        abandon(nullptr);
        throw;
    }

    if (engine() == Engine::PostgreSQL) {
        // Timestamps are local wall-clock values; the session works in the
        // workstation's time zone so that the server's clock reads as local time.
        // Kept statements are planned for the values of each run, as new ones are.
        // Set by a statement rather than at the connect: a connection pooler in
        // front of the server refuses start-up options.
        const QString tz = QString::fromLatin1(QTimeZone::systemTimeZoneId());
        QVariantList values;
        if (!tz.isEmpty())
            values << tz;
        StatementResult result;
        QSqlError error;
        const bool done = m_dialect->run(
            db,
            tz.isEmpty() ? QStringLiteral("SELECT set_config('plan_cache_mode', 'force_custom_plan', false)")
                         : QStringLiteral("SELECT set_config('plan_cache_mode', 'force_custom_plan', false),"
                                          " set_config('TimeZone', CAST($1 AS text), false)"),
            values, result, error);
        if (!done) {
            m_dialect->sessionEnding();
            abandon(nullptr);
            throw DatabaseError(error.text());
        }
    }
    db = QSqlDatabase();
    m_open = true;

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
    {
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_qtName);
    m_open = false;
    Q_EMIT disconnected();
}

} // namespace data
