#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <sqlite3.h>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace session {

// The state of one SQLite connection seen as a database session: the current
// company, the user name, the server clock of the running statement, and the
// statements the database functions run, prepared once per connection.
//
// Owned by the sqlite3 connection: the destructor callback of its functions
// frees it when the connection closes. Cached statements must be finalized
// before that close (sqlite3_close refuses a connection with live statements),
// which finalizeStatements() does when the data layer announces the close.
class SqliteSession
{
public:
    using Company = std::variant<std::monostate, sqlite3_int64, double>;

    SqliteSession(sqlite3 *db, QString user);
    ~SqliteSession();
    SqliteSession(const SqliteSession &) = delete;
    SqliteSession &operator=(const SqliteSession &) = delete;

    sqlite3 *db() const { return m_db; }
    const QString &user() const { return m_user; }
    const QByteArray &userUtf8() const { return m_userUtf8; }

    Company company() const { return m_company; }
    void setCompany(Company company) { m_company = company; }

    // The statement for sql (a string literal: its address is the cache key),
    // ready to bind. Throws SqliteFailure when it cannot be prepared.
    sqlite3_stmt *statement(const char *sql);
    bool ownsStatement(sqlite3_stmt *stmt) const;
    void finalizeStatements();

    // A user statement has started running: the server clock is read again on
    // its first use, then stays the same for the rest of the statement.
    void statementStarted() { ++m_statementSerial; }
    bool clockCached() const { return m_clockSerial == m_statementSerial && !m_clock.isEmpty(); }
    const QByteArray &cachedClock() const { return m_clock; }
    void cacheClock(const QByteArray &clock)
    {
        m_clock = clock;
        m_clockSerial = m_statementSerial;
    }

    // Results of the report's functions, which only read the main database, kept
    // while its content stays as it was: a statement that may write, any statement
    // inside an explicit transaction (which may still be rolled back) and a change
    // committed by another connection (the file's data version) forget them all.
    // rememberedResult gives nullptr when the call is not known; a null array is a
    // null result.
    const QByteArray *rememberedResult(const QByteArray &call);
    void rememberResult(const QByteArray &call, const QByteArray &result);

    // The small tables the functions consult on every call, kept and forgotten
    // with the results: the active destinations of type 'P' in the order the
    // functions list them, and the order of each control point asked for.
    struct Destination
    {
        QByteArray sigla; // a null array for a null sigla
        int limitType;    // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
        double limit;
    };
    struct PointOrder
    {
        int type; // as limitType
        double order;
    };
    const std::vector<Destination> *rememberedDestinations();
    void rememberDestinations(std::vector<Destination> destinations);
    const PointOrder *rememberedPointOrder(const QByteArray &point);
    void rememberPointOrder(const QByteArray &point, PointOrder order);

    void forgetResults();

    // Whether the report's functions take their quick readings where the values allow;
    // off, each runs its statement, the reference the quick readings must agree with.
    bool quickReadings() const { return m_quickReadings; }
    void setQuickReadings(bool on) { m_quickReadings = on; }

    // Ties the close-time clean-up to the session's lifetime.
    QObject *context() { return &m_context; }

private:
    sqlite3 *m_db;
    QString m_user;
    QByteArray m_userUtf8;
    Company m_company;
    std::unordered_map<const char *, sqlite3_stmt *> m_statements;
    quint64 m_statementSerial = 1;
    quint64 m_clockSerial = 0;
    QByteArray m_clock;
    void followDataVersion();

    QHash<QByteArray, QByteArray> m_results;
    std::optional<std::vector<Destination>> m_destinations;
    QHash<QByteArray, PointOrder> m_pointOrders;
    unsigned m_resultsDataVersion = 0;
    bool m_quickReadings = true;
    QObject m_context;
};

// A failure inside a database function, reported to SQLite as the function's error.
struct SqliteFailure
{
    QString message;
};

} // namespace session
