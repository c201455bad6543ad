/*
 * Answers the board's HTTP requests: its page, figures as JSON and report files. Each request
 * becomes an Exchange that passes through dispatch (method, length, credentials) and serve
 * (address and parameters) and ends in reply. Database work and password checks run as jobs on a
 * thread pool, where each thread keeps its own database session; their results are posted back to
 * the server's thread. The cache, the verified credentials and the counters are therefore touched
 * on that thread only and have no locks. Figures are cached and shared between screens, while
 * files are produced for each request.
 */
#include "BoardServer.h"

#include "CommandLine.h"
#include "base/Error.h"
#include "reports/r08/R08Command.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThreadStorage>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <sodium.h>
#include <utility>

Q_LOGGING_CATEGORY(lcBoard, "r08.board", QtInfoMsg)

namespace {

// Requests beyond these limits are refused before any database job is started for them.
constexpr int kMaxUrl = 2048;       // bytes of the request's target
constexpr int kMaxParameters = 40;  // query items
constexpr int kMaxValue = 100;      // characters of one query value
constexpr int kMinDpi = 30, kMaxDpi = 600, kDefaultDpi = 150;
constexpr int kRefusedDelayMs = 1000; // wrong credentials wait this long for their answer
constexpr int kMaxCacheEntries = 256;

const QString kSemConexao = QStringLiteral("Sem conexão com o banco de dados.");

// The page and its files, by the path they are asked for: nothing else is served
// from the resources and nothing at all from the file system.
struct Static
{
    const char *path;
    const char *resource;
    const char *type;
};
// Matched by exact path in serve, so a new file of the page needs an entry here as well as in the
// resources.
constexpr Static kStatic[] = {
    {"/", ":/board/index.html", "text/html; charset=utf-8"},
    {"/board.css", ":/board/board.css", "text/css; charset=utf-8"},
    {"/board.js", ":/board/board.js", "text/javascript; charset=utf-8"},
};

struct Download
{
    const char *path;
    BoardSession::Output kind;
    const char *type;
    const char *fileName;
};
// The kind also decides which further parameter serve accepts: "mapa" for the PDF and "dpi" for
// the picture.
constexpr Download kDownloads[] = {
    {"/download/relatorio.pdf", BoardSession::Output::Pdf, "application/pdf", "relatorio-r08.pdf"},
    {"/download/planilha.xlsx", BoardSession::Output::Workbook,
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "relatorio-r08.xlsx"},
    {"/download/carcacas.csv", BoardSession::Output::Csv, "text/csv; charset=utf-8", "carcacas-r08.csv"},
    {"/download/mapa.png", BoardSession::Output::MapPicture, "image/png", "mapa-r08.png"},
};

// Thrown by the query's reading: the answer is 400 with the message.
struct BadRequest
{
    QString message;
};

// The filters of a query, read by the same options and rules as "r08 report" reads
// its command line; `extra` names the further flags the address takes.
ReportFilters readFilters(const QUrlQuery &query, const QStringList &extra, QHash<QString, QString> &extras)
{
    static const QStringList flags{QStringLiteral("include-quarantine"), QStringLiteral("no-conforme-para")};
    static const QStringList valued{QStringLiteral("line"), QStringLiteral("date"), QStringLiteral("destination"),
                                    QStringLiteral("lot"), QStringLiteral("chamber")};
    QByteArrayList arguments;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Counts every item, repeated names included.
    if (items.size() > kMaxParameters)
        throw BadRequest{QStringLiteral("Parâmetros demais no endereço.")};
    for (const auto &[name, value] : items) {
        // The name is cut as well, so that a long one is not echoed whole in the answer.
        if (value.size() > kMaxValue)
            throw BadRequest{QStringLiteral("O valor de %1 é longo demais.").arg(name.left(40))};
        // Only collected here, and the last of a repeated name wins. The caller checks the values,
        // through flag() or its own range test.
        if (extra.contains(name)) {
            extras.insert(name, value);
        } else if (flags.contains(name)) {
            if (value != QLatin1String("0") && value != QLatin1String("1"))
                throw BadRequest{QStringLiteral("O parâmetro %1 aceita 0 ou 1.").arg(name)};
            // A flag with 0 is the same as one left out: "include-quarantine=1" becomes
            // "--include-quarantine", and with 0 nothing is added.
            if (value == QLatin1String("1"))
                arguments << QByteArray("--" + name.toUtf8());
        } else if (valued.contains(name)) {
            if (value.isEmpty())
                throw BadRequest{QStringLiteral("Informe um valor para %1.").arg(name)};
            // Always the joined form, so a value that begins with dashes remains a value:
            // "lot=--x" becomes "--lot=--x". A repeated name gives one argument for each
            // occurrence.
            arguments << QByteArray("--" + name.toUtf8() + '=' + value.toUtf8());
        } else {
            throw BadRequest{QStringLiteral("Parâmetro desconhecido: %1.").arg(name.left(40))};
        }
    }
    cli::CommandLine line(QStringLiteral("r08 serve"), QString());
    addFilterOptions(line);
    try {
        line.parse(arguments);
        return parseFilters(line);
    } catch (const cli::UsageError &e) {
        // The command line's words, the query's names.
        static const QRegularExpression dashes(QStringLiteral("(^|\\s)--(?=[a-z])"));
        // Takes the dashes off option names in the message, since the address has none: "O valor
        // de --date" becomes "O valor de date". Only dashes at the start or after a space, and
        // before a lowercase letter, are removed.
        QString message = e.message;
        throw BadRequest{message.replace(dashes, QStringLiteral("\\1"))};
    }
}

// Equal filters have to give equal keys and different ones different keys, so a new field in
// ReportFilters that changes the figures must be added here too. A missing date is written as
// today's, otherwise an entry built before midnight could be served as the next day's.
QString cacheKey(const ReportFilters &f)
{
    // Control characters separate list items and fields, so that lots "1" and "23" do not give the
    // same key as "12" and "3", as plain joining would.
    const QChar sep(0x1f);
    return QStringList{f.line ? QString::number(*f.line) : QString(),
                       (f.date.isValid() ? f.date : QDate::currentDate()).toString(Qt::ISODate),
                       f.destinations.join(sep), f.lots.join(sep), f.chambers.join(sep),
                       QString::number(f.conformePara), QString::number(f.quarantine)}
        .join(QChar(0x1e));
}

// A missing flag counts as 0. Throws BadRequest, so it belongs on the server's thread, inside the
// try of serve.
bool flag(const QHash<QString, QString> &extras, const QString &name)
{
    const QString v = extras.value(name, QStringLiteral("0"));
    if (v != QLatin1String("0") && v != QLatin1String("1"))
        throw BadRequest{QStringLiteral("O parâmetro %1 aceita 0 ou 1.").arg(name)};
    return v == QLatin1String("1");
}

// The session of the pool thread that runs the job; made at its first job and
// dropped after a database error, so that the next job connects again. Kept in
// Qt's thread storage, which deletes it while the thread's Qt state still stands.
QThreadStorage<BoardSession *> &threadSessions()
{
    static QThreadStorage<BoardSession *> sessions;
    return sessions;
}

void dropSession()
{
    threadSessions().setLocalData(nullptr); // deletes the one there was
}

// To be called from a pool thread. The options matter only when a session is made; an existing one
// is returned as it is. The reference ends with dropSession and must not be passed to another
// thread.
BoardSession &sessionFor(const ConnectionOptions &options)
{
    QThreadStorage<BoardSession *> &sessions = threadSessions();
    if (!sessions.hasLocalData() || !sessions.localData())
        sessions.setLocalData(new BoardSession(options));
    return *sessions.localData();
}

} // namespace

// One request until its answer is written. It is shared because the callbacks of jobs and timers,
// and the cache's waiting lists, keep it alive after handleRequest has returned. The socket is a
// QPointer, so it turns null if the client's connection is deleted meanwhile.
struct BoardServer::Exchange
{
    explicit Exchange(QHttpServerResponder &&r) : responder(std::move(r)) {}
    QHttpServerResponder responder;
    QPointer<QTcpSocket> socket;
    QByteArray method;
    QString path;
    QUrlQuery query;
    QElapsedTimer timer;
    bool answered = false;
};

BoardServer::BoardServer(Settings settings, QObject *parent)
    : QAbstractHttpServer(parent), m_settings(std::move(settings))
{
    // At least one thread, even when the settings say zero, or no job would ever run.
    m_pool.setMaxThreadCount(std::max(1, m_settings.workers));
    // The pool's threads keep their sessions: no reconnect after a quiet minute.
    m_pool.setExpiryTimeout(-1);
    // A positive result means the library was already initialised; only a negative one is a
    // failure.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    // A random key made for each server object: the digests kept in m_verified match nothing
    // outside it.
    m_digestKey.resize(crypto_generichash_KEYBYTES);
    randombytes_buf(m_digestKey.data(), size_t(m_digestKey.size()));
}

BoardServer::~BoardServer()
{
    finish();
}

// Blocks until the pool is idle, which the destructor needs because jobs refer to this object. It
// does not run the event loop, so results already posted back are delivered only when that loop
// runs again.
void BoardServer::finish()
{
    m_pool.waitForDone();
}

void BoardServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

// Always true: unknown addresses also get their answer from here. The answer may come long after
// the return, from a job's callback.
bool BoardServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto exchange = std::make_shared<Exchange>(makeResponder(request, socket));
    exchange->timer.start();
    exchange->socket = socket;
    // Counted before dispatch, which may reply at once and count down again.
    ++m_pending;
    dispatch(exchange, request);
    return true;
}

void BoardServer::dispatch(std::shared_ptr<Exchange> exchange, const QHttpServerRequest &request)
{
    const QUrl url = request.url();
    // Kept for the log line, in its encoded form, so control characters stay as percent sequences,
    // and cut to 200 characters.
    exchange->path = url.path(QUrl::FullyEncoded).left(200);
    // The text serves the log and tells reply to leave out the body for HEAD. Other methods become
    // "-" and are refused below.
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: exchange->method = "GET"; break;
    case QHttpServerRequest::Method::Head: exchange->method = "HEAD"; break;
    default: exchange->method = "-"; break;
    }
    // Tested before the query is split into items.
    if (url.toEncoded().size() > kMaxUrl)
        return reply(exchange, error(414, QStringLiteral("Endereço longo demais.")));
    if (exchange->method != "GET" && exchange->method != "HEAD") {
        Answer a = error(405, QStringLiteral("Método não permitido: o quadro só é lido."));
        a.headers.append(QPair<QByteArray, QByteArray>("Allow", "GET, HEAD"));
        return reply(exchange, a);
    }
    exchange->query = QUrlQuery(url);
    const QString path = url.path(QUrl::FullyDecoded);

    // Without a user list the board is open to whoever reaches it, and no credentials are read.
    if (!m_settings.users)
        return serve(exchange, path, exchange->query);

    // Every request carries its user's name and password (HTTP basic, inside TLS).
    Answer refused = error(401, QStringLiteral("Informe o usuário e a senha do quadro."));
    refused.headers.append(QPair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"Quadro R08\", charset=\"UTF-8\""));
    const QByteArray authorization = request.value("Authorization");
    if (!authorization.startsWith("Basic ") || authorization.size() > 1024)
        return reply(exchange, refused);
    const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6));
    const qsizetype colon = decoded.indexOf(':');
    // Refuses both a missing colon (-1) and an empty name (0). Only the first colon separates, so
    // "ana:x:y" is the user "ana" with the password "x:y".
    if (colon <= 0)
        return reply(exchange, refused);
    const QString name = QString::fromUtf8(decoded.left(colon));
    const QByteArray password = decoded.mid(colon + 1);
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    // The zero byte marks where the name ends; without it "ab" with "c" and "a" with "bc" would
    // give the same digest.
    const QByteArray material = name.toUtf8() + '\0' + password;
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char *>(material.constData()), quint64(material.size()),
                       reinterpret_cast<const unsigned char *>(m_digestKey.constData()), size_t(m_digestKey.size()));
    // Credentials accepted before go straight on, without a pool job. Only their digest is kept,
    // not the password.
    if (m_verified.contains(digest))
        return serve(exchange, path, exchange->query);

    // The job gets its own copy of the users, as it runs on another thread.
    const BoardUsers users = *m_settings.users;
    const bool started = runJob(
        [users, name, password] {
            Answer a;
            // The Answer only carries the verdict back, as 200 or 401; this one is never sent.
            a.status = users.verify(name, password) ? 200 : 401;
            return a;
        },
        [this, exchange, path, digest, refused, name](const Answer &checked) {
            // Runs on the server's thread, so m_verified can be changed and serve called from
            // here.
            if (checked.status == 200) {
                m_verified.insert(digest);
                return serve(exchange, path, exchange->query);
            }
            qCWarning(lcBoard).noquote() << "credenciais recusadas para o usuário" << name.left(64);
            // A timer does the waiting, so neither the server's thread nor a pool thread is held
            // up. The request stays counted in m_pending until the reply.
            QTimer::singleShot(kRefusedDelayMs, this, [this, exchange, refused] { reply(exchange, refused); });
        });
    if (!started)
        reply(exchange, error(503, QStringLiteral("O quadro está ocupado; tente de novo em instantes.")));
}

// Tries the page's files, then the health address, the two figure addresses and the downloads;
// whatever is left gets 404. Parameters are read here, before a job is queued, so a bad one costs
// no job. BadRequest must be thrown on this side, as the catch below does not reach into jobs.
void BoardServer::serve(std::shared_ptr<Exchange> exchange, const QString &path, const QUrlQuery &query)
{
    // The page's files need no job and ignore any query.
    for (const Static &s : kStatic) {
        if (path != QLatin1String(s.path))
            continue;
        QFile file(QString::fromLatin1(s.resource));
        file.open(QIODevice::ReadOnly);
        Answer a;
        a.contentType = s.type;
        a.body = file.readAll();
        return reply(exchange, a);
    }

    // Copied so that each job holds its own connection options.
    const ConnectionOptions connection = m_settings.connection;
    try {
        if (path == QLatin1String("/saude")) {
            if (!query.isEmpty())
                throw BadRequest{QStringLiteral("O endereço de saúde não tem parâmetros.")};
            const bool started = runJob(
                [connection] {
                    bool reachable = true;
                    // Has its own catch instead of guarded(), because an unreachable database is a
                    // normal result here: the answer keeps its form, with the version, and only
                    // the status changes from 200 to 503.
                    try {
                        sessionFor(connection).ping();
                    } catch (const std::exception &) {
                        dropSession();
                        reachable = false;
                    }
                    QJsonObject health{{QStringLiteral("banco"), reachable ? QStringLiteral("disponível")
                                                                           : QStringLiteral("indisponível")},
                                       {QStringLiteral("versao"), QStringLiteral(R08_VERSION)}};
                    return json(QJsonDocument(health), reachable ? 200 : 503);
                },
                [this, exchange](const Answer &a) { reply(exchange, a); });
            if (!started)
                reply(exchange, error(503, QStringLiteral("O quadro está ocupado; tente de novo em instantes.")));
            return;
        }
        if (path == QLatin1String("/api/linhas")) {
            if (!query.isEmpty())
                throw BadRequest{QStringLiteral("A lista de linhas não tem parâmetros.")};
            return figures(exchange, QStringLiteral("linhas"), [connection] {
                return guarded([&] { return json(QJsonDocument(sessionFor(connection).lines())); });
            });
        }
        if (path == QLatin1String("/api/mapa")) {
            QHash<QString, QString> extras;
            // No extra names are allowed, so "mapa" or "dpi" on this address is an unknown
            // parameter and gives 400.
            const ReportFilters filters = readFilters(query, {}, extras);
            // The prefix keeps the entries apart: the key "linhas" can never equal one that begins
            // with "mapa" and a separator.
            return figures(exchange, QStringLiteral("mapa") + QChar(0x1e) + cacheKey(filters), [connection, filters] {
                return guarded([&] { return json(QJsonDocument(sessionFor(connection).figures(filters))); });
            });
        }
        for (const Download &d : kDownloads) {
            if (path != QLatin1String(d.path))
                continue;
            QStringList extra;
            if (d.kind == BoardSession::Output::Pdf)
                extra << QStringLiteral("mapa");
            if (d.kind == BoardSession::Output::MapPicture)
                extra << QStringLiteral("dpi");
            QHash<QString, QString> extras;
            const ReportFilters filters = readFilters(query, extra, extras);
            // For the other kinds readFilters has already refused "mapa", so this is false, and
            // dpi likewise stays at 150.
            const bool withMap = flag(extras, QStringLiteral("mapa"));
            int dpi = kDefaultDpi;
            if (extras.contains(QStringLiteral("dpi"))) {
                bool ok = false;
                dpi = extras.value(QStringLiteral("dpi")).toInt(&ok);
                // Text that is no whole number, such as "150.5", fails the conversion and gets the
                // same message as a value out of range.
                if (!ok || dpi < kMinDpi || dpi > kMaxDpi)
                    throw BadRequest{QStringLiteral("A resolução (dpi) vai de %1 a %2.").arg(kMinDpi).arg(kMaxDpi)};
            }
            // Plain copies for the job, which runs after this function has returned.
            const BoardSession::Output kind = d.kind;
            const QByteArray type = d.type;
            const QByteArray disposition = QByteArray("attachment; filename=\"") + d.fileName + '"';
            const bool started = runJob(
                [connection, filters, kind, withMap, dpi, type, disposition] {
                    return guarded([&] {
                        const BoardSession::File file = sessionFor(connection).output(filters, kind, withMap, dpi);
                        // No data means the filters matched nothing: the answer is 404 with the
                        // report's own message instead of an empty file.
                        if (file.data.isEmpty())
                            return error(404, r08::R08Command::mensagemSemDados().trimmed());
                        Answer a;
                        a.contentType = type;
                        a.body = file.data;
                        a.headers.append(QPair<QByteArray, QByteArray>("Content-Disposition", disposition));
                        return a;
                    });
                },
                [this, exchange](const Answer &a) { reply(exchange, a); });
            if (!started)
                reply(exchange, error(503, QStringLiteral("O quadro está ocupado; tente de novo em instantes.")));
            return;
        }
    } catch (const BadRequest &e) {
        return reply(exchange, error(400, e.message));
    }
    reply(exchange, error(404, QStringLiteral("Endereço não encontrado.")));
}

// Answers from the cache, joins a build under way or starts one. The key must identify everything
// the job's result depends on, as every exchange waiting under it gets the same answer.
void BoardServer::figures(std::shared_ptr<Exchange> exchange, const QString &key, Job job)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The sweep only starts above 256 entries and takes out those past their age. An entry being
    // built stays, since its callback still has exchanges to answer.
    if (m_cache.size() > kMaxCacheEntries) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (!it->building && it->builtAt.secsTo(now) >= m_settings.refreshSeconds)
                it = m_cache.erase(it);
            else
                ++it;
        }
    }
    // Creates an empty entry for a new key; having no answer, it goes on to a build.
    Cached &cached = m_cache[key];
    // With refreshSeconds at 60, an answer 59 seconds old is served and one of 60 is built again.
    if (cached.answer && !cached.building && cached.builtAt.secsTo(now) < m_settings.refreshSeconds)
        return reply(exchange, *cached.answer);
    // Every screen that asks while the figures are being read gets the same build.
    cached.waiting.append(exchange);
    if (cached.building)
        return;
    // Set before the job starts, so later requests for this key wait instead of starting a second
    // build.
    cached.building = true;
    const bool started = runJob(std::move(job), [this, key](const Answer &a) {
        // Looked up again by key: the reference held outside may no longer be valid after other
        // requests have added or removed entries.
        Cached &c = m_cache[key];
        c.building = false;
        // Only a success is kept. A failure goes to those who were waiting, and the next request
        // tries again.
        if (a.status == 200) {
            c.answer = a;
            c.builtAt = QDateTime::currentDateTimeUtc();
        } else {
            c.answer.reset();
        }
        // The list is emptied before the replies, so no exchange remains to be answered by the
        // next build.
        const QList<std::shared_ptr<Exchange>> waiting = std::exchange(c.waiting, {});
        for (const auto &e : waiting)
            reply(e, a);
    });
    if (!started) {
        // No callback will come for a job that was not started. Were building left set, every
        // later request for this key would wait without end.
        cached.building = false;
        const QList<std::shared_ptr<Exchange>> waiting = std::exchange(cached.waiting, {});
        for (const auto &e : waiting)
            reply(e, error(503, QStringLiteral("O quadro está ocupado; tente de novo em instantes.")));
    }
}

// Runs job on a pool thread and then done on the server's thread. Returns false, calling neither,
// when maxJobs are already queued or running; the caller must then answer the request itself.
// Nothing here catches an exception from job, so jobs have to turn their failures into an Answer.
bool BoardServer::runJob(Job job, std::function<void(Answer)> done)
{
    if (m_jobs >= m_settings.maxJobs)
        return false;
    ++m_jobs;
    m_pool.start([this, job = std::move(job), done = std::move(done)]() mutable {
        Answer answer = job();
        // A queued call to this object moves the result to the server's thread, the only one that
        // may touch m_jobs and the exchanges.
        QMetaObject::invokeMethod(
            this,
            [this, answer = std::move(answer), done = std::move(done)] {
                // Given back before done runs, because done may start another job: with maxJobs at
                // 1, the request whose password was just verified would otherwise be refused as
                // busy.
                --m_jobs;
                done(answer);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Every request ends here, on the server's thread. The first answer counts and later ones are
// ignored.
void BoardServer::reply(const std::shared_ptr<Exchange> &exchange, const Answer &answer)
{
    if (exchange->answered)
        return;
    exchange->answered = true;
    // Counted and logged even if the client has gone, otherwise pending() would never come back to
    // zero.
    --m_pending;
    qCInfo(lcBoard).noquote() << exchange->method << exchange->path << answer.status
                              << QStringLiteral("%1 ms").arg(exchange->timer.elapsed());
    if (!exchange->socket)
        return;
    QHttpServerResponder &r = exchange->responder;
    // A copy, because the answer may be the cached one and Retry-After must not be added to that.
    Answer a = answer;
    if (a.status == 503)
        a.headers.append(QPair<QByteArray, QByteArray>("Retry-After", "5"));
    r.writeStatusLine(QHttpServerResponder::StatusCode(a.status));
    if (!a.contentType.isEmpty())
        r.writeHeader("Content-Type", a.contentType);
    // The size of the full body, for HEAD too, although no body follows then.
    r.writeHeader("Content-Length", QByteArray::number(a.body.size()));
    r.writeHeader("Cache-Control", "no-store");
    r.writeHeader("X-Content-Type-Options", "nosniff");
    r.writeHeader("X-Frame-Options", "DENY");
    r.writeHeader("Referrer-Policy", "no-referrer");
    r.writeHeader("Content-Security-Policy",
                  "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
                  "frame-ancestors 'none'");
    for (const auto &[name, value] : a.headers)
        r.writeHeader(name, value);
    r.writeBody(exchange->method == "HEAD" ? QByteArray() : a.body);
    // What the socket has not yet sent is remembered, so that pending() counts this answer until
    // it has left.
    if (exchange->socket->bytesToWrite() > 0)
        m_flushing.append(exchange->socket);
}

// Requests still without an answer plus sockets still sending one; zero means nothing is
// outstanding. Sockets that are deleted, disconnected or finished are dropped at each call.
int BoardServer::pending()
{
    m_flushing.removeIf([](const QPointer<QTcpSocket> &s) {
        return !s || s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() == 0;
    });
    return m_pending + int(m_flushing.size());
}

BoardServer::Answer BoardServer::json(const QJsonDocument &document, int status)
{
    Answer a;
    a.status = status;
    a.contentType = "application/json; charset=utf-8";
    a.body = document.toJson(QJsonDocument::Compact);
    return a;
}

// Every error has the same form, an object with the message under "erro", so the caller needs to
// read only one field.
BoardServer::Answer BoardServer::error(int status, const QString &message)
{
    return json(QJsonDocument(QJsonObject{{QStringLiteral("erro"), message}}), status);
}

// Wraps a job's database work and turns its exceptions into answers. It must run on the pool
// thread that did the work, as dropSession drops the calling thread's session.
BoardServer::Answer BoardServer::guarded(const std::function<Answer()> &body)
{
    // The database's own text may hold the statement or the server's address: the
    // answer says only what the screen needs, and the session starts over.
    const auto sessionLost = [](const std::exception &e) {
        // The log gets only the first line of the error, up to 300 characters.
        qCWarning(lcBoard).noquote() << QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0).left(300);
        dropSession();
        return error(503, kSemConexao);
    };
    try {
        return body();
    } catch (const UnknownLine &e) {
        return error(400, e.message());
    } catch (const base::Error &e) {
        // A file that could not be produced says nothing against the connection, so the session is
        // kept and the status is 500, not 503.
        if (e.kind() == base::Error::Kind::Output)
            return error(500, QStringLiteral("Não foi possível gerar o arquivo."));
        return sessionLost(e);
    } catch (const std::exception &e) {
        return sessionLost(e);
    }
}
