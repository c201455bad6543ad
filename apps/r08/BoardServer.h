#pragma once

#include "BoardSession.h"
#include "BoardUsers.h"
#include "ReportInputs.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// What "r08 serve" serves: the board's page from the program's resources, the
// board's figures as JSON, the day's downloads and a health address.
//
// Threads: the server object, its sockets, the cache and every counter live on the
// thread that made it (the event loop's). Database work and password checks run on
// the server's own pool; each pool thread keeps one BoardSession of its own. A job
// takes its inputs by value and hands its answer back to the server's thread
// through a queued call; nothing else is shared.
class BoardServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Settings
    {
        ConnectionOptions connection;
        int refreshSeconds = 60; // how long figures are served from the cache
        int workers = 2;         // database sessions, one per pool thread
        int maxJobs = 8;         // jobs running and waiting; past that, 503
        std::optional<BoardUsers> users; // none: no access list (loopback only)
    };

    explicit BoardServer(Settings settings, QObject *parent = nullptr);
    ~BoardServer() override;

    // Answers still to be written (jobs under way included), and answers written but
    // not yet handed to the system by their sockets: a stop waits for both.
    int pending();
    // Waits for the jobs under way and closes the sessions of the pool's threads.
    void finish();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Answer
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    struct Exchange; // one request's responder and what the log says of it
    using Job = std::function<Answer()>;

    void dispatch(std::shared_ptr<Exchange> exchange, const QHttpServerRequest &request);
    void serve(std::shared_ptr<Exchange> exchange, const QString &path, const QUrlQuery &query);
    void figures(std::shared_ptr<Exchange> exchange, const QString &key, Job job);
    // Runs the job on the pool and answers with what it gives; 503 when the pool is full.
    bool runJob(Job job, std::function<void(Answer)> done);
    void reply(const std::shared_ptr<Exchange> &exchange, const Answer &answer);

    static Answer json(const QJsonDocument &document, int status = 200);
    static Answer error(int status, const QString &message);
    // A job's body with the database's and the user's errors turned into answers.
    static Answer guarded(const std::function<Answer()> &body);

    Settings m_settings;
    QThreadPool m_pool;
    int m_jobs = 0;
    int m_pending = 0;
    QList<QPointer<QTcpSocket>> m_flushing;

    // The figures of each (line, date, filters) and the requests waiting for a build.
    struct Cached
    {
        QDateTime builtAt;
        std::optional<Answer> answer;
        bool building = false;
        QList<std::shared_ptr<Exchange>> waiting;
    };
    QHash<QString, Cached> m_cache;

    // Credentials already checked: a keyed digest of name and password, never the
    // password itself, so that a screen polling every few seconds costs one check.
    QSet<QByteArray> m_verified;
    QByteArray m_digestKey;
};
