/*
 * Keeps one connection's prepared statements and remembered results. Statements are prepared on
 * first request and then reused until finalized. Each lookup of a remembered result first compares
 * the main database's data version with the last one seen, and a difference empties all three
 * result stores together. Storing makes no such check, so a value belongs to the version seen by
 * the latest lookup.
 */
#include "SqliteSession_p.h"

namespace session {

SqliteSession::SqliteSession(sqlite3 *db, QString user) : m_db(db), m_user(std::move(user)), m_userUtf8(m_user.toUtf8()) {}

SqliteSession::~SqliteSession()
{
    finalizeStatements();
}

sqlite3_stmt *SqliteSession::statement(const char *sql)
{
    // The key is the pointer, not the text, so equal SQL at two addresses gets two statements.
    const auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        // Resetting comes first because SQLite refuses to bind to a statement still in mid-run.
        // Asking again for the same sql therefore ends any earlier use of it.
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        // The message is copied before finalizing, since later SQLite calls may overwrite it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw SqliteFailure{message};
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

bool SqliteSession::ownsStatement(sqlite3_stmt *stmt) const
{
    for (const auto &entry : m_statements) {
        if (entry.second == stmt)
            return true;
    }
    return false;
}

void SqliteSession::finalizeStatements()
{
    for (auto &entry : m_statements)
        sqlite3_finalize(entry.second);
    // Emptying the map lets the destructor call this again without finalizing twice.
    m_statements.clear();
}

void SqliteSession::followDataVersion()
{
    unsigned version = 0;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (version != m_resultsDataVersion) {
        forgetResults();
        m_resultsDataVersion = version;
    }
}

void SqliteSession::forgetResults()
{
    m_results.clear();
    m_destinations.reset();
    m_pointOrders.clear();
}

const QByteArray *SqliteSession::rememberedResult(const QByteArray &call)
{
    followDataVersion();
    const auto it = m_results.constFind(call);
    // The pointer leads into the hash, so use it before anything is stored or forgotten.
    return it == m_results.constEnd() ? nullptr : &it.value();
}

void SqliteSession::rememberResult(const QByteArray &call, const QByteArray &result)
{
    // A day of a large plant is far below this; beyond it, start again.
    if (m_results.size() >= 200000)
        m_results.clear();
    m_results.insert(call, result);
}

const std::vector<SqliteSession::Destination> *SqliteSession::rememberedDestinations()
{
    followDataVersion();
    return m_destinations ? &*m_destinations : nullptr;
}

void SqliteSession::rememberDestinations(std::vector<Destination> destinations)
{
    m_destinations = std::move(destinations);
}

const SqliteSession::PointOrder *SqliteSession::rememberedPointOrder(const QByteArray &point)
{
    followDataVersion();
    const auto it = m_pointOrders.constFind(point);
    return it == m_pointOrders.constEnd() ? nullptr : &it.value();
}

void SqliteSession::rememberPointOrder(const QByteArray &point, PointOrder order)
{
    m_pointOrders.insert(point, order);
}

} // namespace session
