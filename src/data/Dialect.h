#pragma once

#include "HostNames.h"
#include "StatementText.h"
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

// The few things that differ between the database engines: how a statement's text
// is written for the engine (StatementText, a pure piece of its own) and how a
// session is opened and its statements run. Forms and reports never test the engine.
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
    // How statements are written for this engine.
    const StatementText &text() const { return *m_text; }
    // The same without a dialect (nothing to connect), for code that only writes text.
    static std::unique_ptr<StatementText> textFor(Engine engine, const HostNames &names = {});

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
    // text().positional() writes them, values as its toDriver() gives them) and reads its whole
    // result. Returns false with the error, in the user's words, when it fails.
    virtual bool run(const QString &sql, const QVariantList &values, StatementResult &result,
                     StatementError &error) = 0;

    // Sends a statement ahead (the translated text and engine values, as run() takes
    // them), so that the engine can work on it while the caller still reads the
    // results of earlier ones. A later run() of the same text and values takes its
    // result; a run() of anything else first reads what was sent before it. Engines
    // that cannot work ahead do nothing (their run() runs the statement then).
    virtual void sendAhead(const QString &sql, const QVariantList &values)
    {
        Q_UNUSED(sql);
        Q_UNUSED(values);
    }
    // Forgets what was sent ahead and not run: the engine stops it, and the session
    // is free for the next statement (or, when the server does not answer, lost).
    virtual void dropSentAhead() {}

    static std::unique_ptr<Dialect> create(Engine engine, const HostNames &names = {});
    // The engine a database parameter names.
    static Engine engineOf(const QString &database);

protected:
    Dialect(HostNames names, std::unique_ptr<StatementText> text)
        : m_names(std::move(names)), m_text(std::move(text))
    {
    }
    const HostNames &names() const { return m_names; }
    bool watched() const { return bool(m_whileWaiting); }
    // For the engines, from inside a running statement: calls the while-waiting hook
    // when there is one, at most once every kWaitStepMs and never from within itself.
    void waited();
    // The failure of a statement run while another one on the connection is still
    // under way (from inside the while-waiting hook).
    static StatementError overlapError();

private:
    HostNames m_names;
    std::unique_ptr<StatementText> m_text;
    std::function<void()> m_whileWaiting;
    QElapsedTimer m_sinceWaited;
    bool m_inWhileWaiting = false;
};

} // namespace data
