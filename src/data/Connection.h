#pragma once

#include "Dialect.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {

struct StatementError;

// The module's database connection: parameters set by the caller, a connect that
// runs the open hooks and then the after-connect hook (the session set-up), and a
// dialect chosen from the database parameter (Dialect says which parameter names
// which engine). The connection names no engine: whatever differs between them is
// the dialect's.
//
// Changing a parameter to a different value while open closes the connection.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setDatabase(const QString &database);
    void setUserName(const QString &userName);
    void setPassword(const QString &password);
    QString database() const { return m_database; }
    QString userName() const { return m_userName; }

    // How long to wait on the server; taken by the next connect.
    void setWaitLimits(const WaitLimits &limits) { m_limits = limits; }
    const WaitLimits &waitLimits() const { return m_limits; }

    // Extra parameters that only travel with the connection (the host's own settings).
    // Names are compared without regard to letter case. Setting or removing one
    // never closes the connection by itself.
    void setParam(const QString &name, const QString &value);
    void removeParam(const QString &name);
    std::optional<QString> param(const QString &name) const;

    // Connects when closed; a no-op when open. Throws base::Error (the database cannot be
    // reached or refuses, a bad path), in the user's words. Open hooks run first, then the after-connect hook;
    // a failing hook leaves the connection open and its error reaches the caller.
    // A connection whose session the server has ended (stopped, restarted) counts
    // as closed here: it connects again, with the hooks, as a new session.
    void open();
    void close();
    bool isOpen() const;
    // True when the connection is open but the server has ended its session. The
    // client library notices that on the first statement after it happened, which fails.
    bool sessionLost() const;
    // True when a statement's error says the server ended the session (shut down,
    // restarted, the link broke), whether or not the client library has noticed yet.
    bool sessionLost(const StatementError &error) const;

    // Stops the statement that is running now, which then fails with "A instrução foi
    // cancelada."; safe to call from any thread while this connection's statement runs
    // on another. Waits until the server has the request; does nothing when no
    // statement runs.
    void cancelRunning();

    // Forgets the statements sent ahead (Query::sendAhead) that were not run: the
    // engine stops what still runs of them, and the connection is free. For the end
    // of a command, whether it ended well or not.
    void dropSentAhead();

    // Called on the calling thread about every 50 ms while a statement of this
    // connection runs (the server working, a lock held elsewhere), so that the caller
    // can stay responsive and call cancelRunning(). A statement the hook runs on this
    // connection fails. Empty (the default): statements are simply waited for.
    void setWhileWaiting(std::function<void()> hook);
    const std::function<void()> &whileWaiting() const { return m_whileWaiting; }

    // Called after every successful connect, before the after-connect hook.
    // Used to install database functions that belong to one connection.
    void addOpenHook(std::function<void(Connection &)> hook);
    void setAfterConnect(std::function<void(Connection &)> hook);

    // The names of the host's database that statements are written with; the
    // dialect translates them for the engine. Without them names pass unchanged.
    void setHostNames(const HostNames &names);
    const HostNames &hostNames() const { return m_hostNames; }

    Engine engine() const;
    const Dialect &dialect() const;
    // The dialect also runs the statements (for the data layer's own use).
    Dialect &dialect();

    // The engine's client library handle of the open session, null when closed: for
    // code that installs functions of one engine on each new session (an open hook).
    void *nativeHandle() const;

    // Runs one statement as the engine reads it: not translated, no named parameters,
    // values bound to the dialect's positional placeholders as its toDriver() gives
    // them. For set-up scripts, bulk loads and transactions (BEGIN, COMMIT,
    // ROLLBACK) of the module's own tools. Opens the connection when it is closed.
    // Throws base::Error (database kind). Returns the rows affected.
    int executeRaw(const QString &statement, const QVariantList &values = {});

Q_SIGNALS:
    void connected();
    // Emitted by close() while the connection is still open, so that per-connection
    // resources held by the session's handle can be released first.
    void aboutToClose();
    void disconnected();
    // After every statement the connection ran, with the text the engine received
    // (a statement log for diagnostics and tests).
    void executed(const QString &statement);

private:
    void changeParam(QString &slot, const QString &value);

    QString m_database, m_userName, m_password;
    QMap<QString, QString> m_params; // key: upper-cased name
    HostNames m_hostNames;
    WaitLimits m_limits;
    std::unique_ptr<Dialect> m_dialect;
    std::vector<std::function<void(Connection &)>> m_openHooks;
    std::function<void(Connection &)> m_afterConnect;
    std::function<void()> m_whileWaiting;
    bool m_open = false;
};

} // namespace data
