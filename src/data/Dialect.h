#pragma once

#include "HostNames.h"
#include "WaitLimits.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace data {

enum class Engine { SQLite, PostgreSQL };

struct StatementResult;
struct StatementError;

// The few things that differ between the database engines. Statements are written
// once, in SQL both engines accept, naming the host's objects as the host's server
// does (schema-qualified tables, package functions as schema.package.function(...)),
// with the names the connection was given (HostNames). translate() turns such a
// text into what the engine runs. Forms and reports never test the engine.
//
// Written once, translated here:
//   schema.table                 SQLite keeps only the table name (one file, no schemas)
//   schema.package.function(     a package function: schema.package__function( on
//                                PostgreSQL, package__function( on SQLite
//   SYSDATE                      the server's clock, a function of the reference schema
//   USER                         the database user of the session, in upper case
//   WM_CONCAT(expr)              comma-joining aggregate, no defined order
// Quoted literals, quoted names and comments are never changed.
//
// A dialect belongs to one connection: it opens that connection's sessions and runs
// their statements, each one statement alone, with its values bound apart from the
// text, and it knows its engine's errors (a lost session, a lock, a wait too long).
//
// The database parameter chooses the engine: "postgresql://host[:port]/dbname" (or
// "postgres://...") is PostgreSQL, where several servers may be listed, tried in turn,
// with the kind of server to use ("postgresql://a:5432,b:5432/dbname?
// target_session_attrs=prefer-standby"); anything else is the path of an existing
// SQLite file ("sqlite:" prefix allowed). A missing SQLite file is an error: no empty
// database is ever created by connecting.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    virtual QString translate(const QString &sql) const = 0;

    // A value written as a literal of its own type, for statement texts that are
    // handed on as text (a lookup's statement): numbers as numbers, dates and
    // date-times as the engine reads them whatever the session's date format,
    // texts quoted so that they always stay one literal. An invalid QVariant is NULL.
    // Nulls, whole numbers and booleans read the same on every engine; the rest is
    // the engine's own (typedLiteral).
    QString literal(const QVariant &v) const;

    // The positional placeholder ("?") for one occurrence of a named parameter
    // holding v. A text without "?" stands for the value itself and takes no bound
    // value (an untyped null is written NULL where the engine must know each
    // parameter's type).
    virtual QString placeholder(const QVariant &v) const = 0;
    // How the "?" of the n-th bound value (from 1) is written in the text the engine
    // receives.
    virtual QString positional(int n) const = 0;
    // The value as the engine must receive it (dates as the engine stores them, ...).
    virtual QVariant toDriver(const QVariant &v) const = 0;

    // The statement that enables the module's database role at the start of a
    // session. When it holds the parameter :senha, the role's password is bound to it.
    // Empty when the names give no way to enable it.
    virtual QString enableRoleStatement() const = 0;

    // For the data layer's own use. A dialect holds its connection's one session, on
    // its engine's own client library, from connect() to disconnect().
    //
    // Opens the session on the database the parameter names, as user, waiting no
    // longer than limits allow, and sets it up; nothing stays open when it fails.
    // Throws base::Error: of the general kind when the parameter cannot name such a
    // database, of the database kind when the engine refuses the connect; in the
    // user's words, naming the database as shownDatabase() does.
    virtual void connect(const QString &database, const QString &user, const QString &password,
                         const WaitLimits &limits) = 0;
    // Ends the session (nothing when none is open).
    virtual void disconnect() = 0;
    // True when the server has ended the open session.
    virtual bool sessionBroken() const = 0;
    // True when a statement's error says the server ended the session (shut down,
    // restarted, the link broke, it stopped answering).
    virtual bool sessionLost(const StatementError &error) const = 0;
    // The client library's own handle of the open session (null when none is open),
    // for code that installs per-session functions of that engine.
    virtual void *nativeHandle() const = 0;
    // Asks the engine to stop the statement that is running now; it then fails with
    // "A instrução foi cancelada.". Safe to call from any thread while a statement
    // runs; does nothing when none is running.
    virtual void cancelRunning() = 0;
    // Something to do on the statements' own thread while one of them runs (the
    // server at work, a lock held elsewhere): called about every kWaitStepMs until the
    // statement ends, so that a window can go on painting and hear a cancel. It may
    // call cancelRunning(); a statement it runs on this connection fails. Empty: the
    // statement is simply waited for.
    void setWhileWaiting(std::function<void()> hook) { m_whileWaiting = std::move(hook); }
    static constexpr int kWaitStepMs = 50;
    // The database parameter as it may be shown or logged (no password in it).
    virtual QString shownDatabase(const QString &database) const;
    // Runs one statement on the open session (the translated text, placeholders as
    // positional() writes them, values as toDriver() gives them) and reads its whole
    // result. Returns false with the error, in the user's words, when it fails.
    virtual bool run(const QString &sql, const QVariantList &values, StatementResult &result,
                     StatementError &error) = 0;

    static std::unique_ptr<Dialect> create(Engine engine, const HostNames &names = {});
    // The engine a database parameter names.
    static Engine engineOf(const QString &database);

protected:
    explicit Dialect(HostNames names) : m_names(std::move(names)) {}
    const HostNames &names() const { return m_names; }
    bool watched() const { return bool(m_whileWaiting); }
    // For the engines, from inside a running statement: calls the while-waiting hook
    // when there is one, at most once every kWaitStepMs and never from within itself.
    void waited();
    // The failure of a statement run while another one on the connection is still
    // under way (from inside the while-waiting hook).
    static StatementError overlapError();
    // A literal of a value that is not null, not a whole number and not a boolean.
    virtual QString typedLiteral(const QVariant &v) const = 0;

private:
    HostNames m_names;
    std::function<void()> m_whileWaiting;
    QElapsedTimer m_sinceWaited;
    bool m_inWhileWaiting = false;
};

} // namespace data
