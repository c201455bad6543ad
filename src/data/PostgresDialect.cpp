#include "Dialects_p.h"
#include "base/Error.h"
#include "StatementResult_p.h"
#include "UntypedText.h"
#include "Logging_p.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <deque>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <vector>

namespace data {

namespace {

// Type identifiers of the server's built-in types.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct CancelDeleter
{
    void operator()(PGcancel *c) const { PQfreeCancel(c); }
};

// SQLSTATEs of a statement the server stopped (a cancel request or its own
// statement_timeout), and a made-up one for a server that stopped answering.
const QLatin1String kQueryCanceled("57014");
const QLatin1String kNoAnswer("08R08");

// A server address fit to show: as it was given, without a password in it.
QString shownAddress(const QString &database)
{
    static const QRegularExpression password(QStringLiteral("^(\\w+://[^/@:]*:)[^/@]*@"));
    return database.trimmed().replace(password, QStringLiteral("\\1***@"));
}

// What "postgresql://host[:port][,host[:port]...]/dbname[?target_session_attrs=...]"
// names: one server or several, tried in turn by the client library, the first one
// that is of the kind asked for serving (a standby, say, with the primary to fall
// back on). fault says what is wrong, empty when nothing is.
struct ServerAddress
{
    QStringList hosts;
    QList<int> ports;
    QString database;
    QString sessionAttrs;
    QString fault;
};

ServerAddress parseAddress(const QString &text)
{
    ServerAddress a;
    const QString address = text.trimmed();
    const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
    const qsizetype slash = address.indexOf(QLatin1Char('/'), start);
    QString authority = address.mid(start, slash < 0 ? -1 : slash - start);
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const QString rest = slash < 0 ? QString() : address.mid(slash);
    const QString invalid = QStringLiteral("não é um endereço válido (postgresql://servidor[:porta]/banco)");
    QUrl url;
    for (const QString &server : authority.split(QLatin1Char(','))) {
        url = QUrl(QStringLiteral("postgresql://") + server + rest);
        if (!url.isValid() || url.port() == 0) {
            a.fault = invalid;
            return a;
        }
        if (url.host().isEmpty()) {
            a.fault = QStringLiteral("falta o nome do servidor");
            return a;
        }
        a.hosts << url.host();
        a.ports << url.port(5432);
    }
    if (url.path().size() <= 1) {
        a.fault = QStringLiteral("falta o nome do banco de dados depois do servidor");
        return a;
    }
    a.database = url.path().mid(1);
    static const QStringList kinds{QStringLiteral("any"), QStringLiteral("read-write"), QStringLiteral("read-only"),
                                   QStringLiteral("primary"), QStringLiteral("standby"),
                                   QStringLiteral("prefer-standby")};
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("target_session_attrs")) {
            a.fault = QStringLiteral("parâmetro desconhecido: %1").arg(key);
            return a;
        }
        if (!kinds.contains(value)) {
            a.fault = QStringLiteral("target_session_attrs deve ser um de: %1").arg(kinds.join(QStringLiteral(", ")));
            return a;
        }
        a.sessionAttrs = value;
    }
    return a;
}

Declared declaredOf(const PGresult *res, int col)
{
    switch (PQftype(res, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Declared::Integer;
    case kNumeric: {
        // numeric(p,s) carries (p << 16 | s) + 4; a bare numeric carries -1.
        const int mod = PQfmod(res, col);
        if (mod < 4)
            return Declared::Number;
        return ((mod - 4) & 0xffff) > 0 ? Declared::Decimal : Declared::Integer;
    }
    case kFloat4:
    case kFloat8:
        return Declared::Number;
    case kDate:
    case kTime:
    case kTimestamp:
    case kTimestampTz:
        return Declared::DateTime;
    case kBytea:
        return Declared::Blob;
    case kBool:
        return Declared::None;
    default:
        return Declared::Text;
    }
}

double toDouble(const QByteArray &text)
{
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity")
        return HUGE_VAL;
    if (text == "-Infinity")
        return -HUGE_VAL;
    return text.toDouble();
}

// A timestamp as the session writes it (DateStyle ISO): "2024-03-05 10:00:00[.ffffff][+hh[:mm]]".
QDateTime toDateTime(const QByteArray &raw, bool withZone)
{
    QString text = QString::fromLatin1(raw);
    QString zone;
    if (withZone) {
        const qsizetype sign = std::max(text.lastIndexOf(QLatin1Char('+')), text.lastIndexOf(QLatin1Char('-')));
        if (sign > 10) {
            zone = text.mid(sign);
            text.truncate(sign);
            if (zone.size() == 3)
                zone += QStringLiteral(":00");
        }
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0 && text.size() - dot > 4)
        text.truncate(dot + 4);
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (!zone.isEmpty())
        return QDateTime::fromString(text + zone, Qt::ISODateWithMs).toLocalTime();
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QVariant valueOf(const PGresult *res, int row, int col)
{
    if (PQgetisnull(res, row, col))
        return QVariant();
    const char *raw = PQgetvalue(res, row, col);
    const QByteArray text = QByteArray::fromRawData(raw, PQgetlength(res, row, col));
    switch (PQftype(res, col)) {
    case kInt2:
    case kInt4:
        return text.toInt();
    case kInt8:
        return text.toLongLong();
    case kOid:
        return text.toUInt();
    case kNumeric:
    case kFloat4:
    case kFloat8:
        return toDouble(text);
    case kBool:
        return text == "t";
    case kDate:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case kTime:
        return QTime::fromString(QString::fromLatin1(text.left(12)), Qt::ISODateWithMs);
    case kTimestamp:
        return toDateTime(text, false);
    case kTimestampTz:
        return toDateTime(text, true);
    case kBytea: {
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(raw), &length);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(text);
    }
}

// The values of a statement as the client library takes them: texts, a null pointer
// for a null.
struct ParameterTexts
{
    explicit ParameterTexts(const QVariantList &values) : texts(values.size()), params(values.size())
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            bool isNull = false;
            texts[i] = postgresParameterText(values[i], isNull);
            params[i] = isNull ? nullptr : texts[i].constData();
        }
    }
    std::vector<QByteArray> texts;
    std::vector<const char *> params;
};

StatementError errorOf(PGconn *conn, const PGresult *res)
{
    const char *message = res ? PQresultErrorMessage(res) : nullptr;
    QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(conn)).trimmed();
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return StatementError{text, state ? QString::fromLatin1(state) : QString(), text};
}

// The server's notices (a warning, a session ended by the server) are the
// diagnostics', never the user's standard error.
void logNotice(void *, const char *message)
{
    qCInfo(lcSql).noquote() << "PostgreSQL:" << QString::fromUtf8(message).trimmed();
}

bool succeeded(const PGresult *res)
{
    const ExecStatusType status = PQresultStatus(res);
    return res && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

class PostgresDialect final : public Dialect
{
public:
    explicit PostgresDialect(const HostNames &names) : Dialect(names, createPostgresText(names)) {}

    Engine engine() const override { return Engine::PostgreSQL; }

    ~PostgresDialect() override { disconnect(); }

    // The client library tries the servers in turn, each for its share of the
    // connect limit, so that the whole connect (every server, both passes of
    // prefer-standby) ends within the limit.
    void connect(const QString &database, const QString &user, const QString &password,
                 const WaitLimits &limits) override
    {
        disconnect();
        const ServerAddress address = parseAddress(database);
        if (!address.fault.isEmpty())
            throw base::Error(QStringLiteral("Endereço de banco de dados inválido: %1 (%2)").arg(shownAddress(database), address.fault));
        m_limits = limits;
        QStringList servers, ports;
        for (qsizetype i = 0; i < address.hosts.size(); ++i) {
            servers << QStringLiteral("%1:%2").arg(address.hosts[i]).arg(address.ports[i]);
            ports << QString::number(address.ports[i]);
        }
        m_server = servers.join(QLatin1Char(','));

        const int passes = address.sessionAttrs == QLatin1String("prefer-standby") ? 2 : 1;
        const int tries = int(address.hosts.size()) * passes;
        const int limit = std::max(1, limits.connectSeconds);
        // The client library waits at least 2 s on each server.
        const int perServer = std::max(2, limit / tries);
        const int idle = std::max(1, limits.keepaliveSeconds);
        std::vector<std::pair<QByteArray, QByteArray>> params{
            {"host", address.hosts.join(QLatin1Char(',')).toUtf8()},
            {"port", ports.join(QLatin1Char(',')).toUtf8()},
            {"dbname", address.database.toUtf8()},
            {"connect_timeout", QByteArray::number(perServer)},
            {"client_encoding", "UTF8"},
            // Keepalives find a link that broke while the session was idle.
            {"keepalives", "1"},
            {"keepalives_idle", QByteArray::number(idle)},
            {"keepalives_interval", QByteArray::number(std::max(1, idle / 3))},
            {"keepalives_count", "3"},
        };
        if (!user.isEmpty())
            params.emplace_back("user", user.toUtf8());
        if (!password.isEmpty())
            params.emplace_back("password", password.toUtf8());
        if (!address.sessionAttrs.isEmpty())
            params.emplace_back("target_session_attrs", address.sessionAttrs.toUtf8());
        std::vector<const char *> keywords, values;
        for (const auto &[key, value] : params) {
            keywords.push_back(key.constData());
            values.push_back(value.constData());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);

        PGconn *conn = PQconnectdbParams(keywords.data(), values.data(), 0);
        if (!conn)
            throw base::Error(base::Error::Kind::Database, QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: sem memória.").arg(m_server));
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            PQfinish(conn);
            qCInfo(lcSession).noquote() << "PostgreSQL:" << text;
            throw base::Error(base::Error::Kind::Database, connectFailure(text, user, address));
        }
        PQsetNoticeProcessor(conn, &logNotice, nullptr);
        m_conn = conn;
        m_stalled = false;
        {
            QMutexLocker lock(&m_cancelMutex);
            m_cancel.reset(PQgetCancel(m_conn));
        }
        try {
            setUp();
        } catch (...) {
            disconnect();
            throw;
        }
    }

    void disconnect() override
    {
        {
            QMutexLocker lock(&m_cancelMutex);
            m_cancel.reset();
        }
        m_kept.clear();
        m_ahead.clear();
        m_stalled = false;
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
    }

    void *nativeHandle() const override { return m_conn; }

    QString shownDatabase(const QString &database) const override { return shownAddress(database); }

    bool sessionBroken() const override { return !m_conn || m_stalled || PQstatus(m_conn) == CONNECTION_BAD; }

    // SQLSTATE class 08 (connection exception) and the server's shutdown codes:
    // admin_shutdown, crash_shutdown, cannot_connect_now.
    bool sessionLost(const StatementError &error) const override
    {
        const QString &state = error.code;
        return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
            || state == QLatin1String("57P02") || state == QLatin1String("57P03");
    }

    // The request travels on a connection of its own, so it reaches the server
    // however busy this session's link is.
    void cancelRunning() override
    {
        QMutexLocker lock(&m_cancelMutex);
        if (!m_cancel || !m_running)
            return;
        m_cancelled = true;
        char reason[256];
        PQcancel(m_cancel.get(), reason, int(sizeof reason));
    }

    // Every statement goes through the extended query protocol, which runs exactly
    // one statement and never reads a value as part of the text. Statements with
    // values are prepared once per session and kept: preparing and releasing are
    // round trips of their own.
    bool run(const QString &sql, const QVariantList &values, StatementResult &result,
             StatementError &error) override
    {
        if (!m_conn) {
            error = StatementError{QStringLiteral("Não há conexão aberta com o servidor de banco de dados %1.").arg(m_server),
                                   QString(kNoAnswer), {}};
            return false;
        }
        if (m_running) {
            error = overlapError();
            return false;
        }
        if (!m_ahead.empty()) {
            // The server runs what it was sent in order: the results before this
            // statement's are read (and kept) first.
            const auto it = std::find_if(m_ahead.begin(), m_ahead.end(), [&](const Ahead &a) {
                return a.sql == sql && a.values == values;
            });
            receiveAhead(it == m_ahead.end() ? m_ahead.size() : std::size_t(it - m_ahead.begin()) + 1);
            if (it != m_ahead.end()) {
                Ahead ahead = std::move(*it);
                m_ahead.erase(it);
                if (ahead.ok && m_cancelled) {
                    // Cancelled while an earlier statement ran: this one's rows are not wanted.
                    ahead.ok = false;
                    ahead.cancelled = true;
                    ahead.error = StatementError{{}, QString(kQueryCanceled), {}};
                }
                if (!ahead.ok) {
                    error = ahead.error;
                    return stopped(error, ahead.cancelled);
                }
                result = std::move(ahead.result);
                return true;
            }
            if (sessionBroken() || PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF) {
                // Lost while what was sent before it was read: stalled, or the link broke.
                error = m_stalled ? StatementError{noAnswerText(m_limits.statementSeconds, QStringLiteral("à instrução")),
                                                   QString(kNoAnswer), {}}
                                  : StatementError{{}, QStringLiteral("08006"), {}};
                m_stalled = true;
                return stopped(error, false);
            }
        }
        PGconn *conn = m_conn;
        const ParameterTexts bound(values);
        const QByteArray text = sql.toUtf8();
        m_cancelled = false;
        m_running = true;
        const auto ended = qScopeGuard([this] { m_running = false; });
        QByteArray name;
        if (!values.isEmpty()) {
            name = keptStatement(conn, sql, error);
            if (name.isEmpty())
                return stopped(error, m_cancelled);
        }
        const bool sent = values.isEmpty()
                            ? PQsendQueryParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                            : PQsendQueryPrepared(conn, name.constData(), int(values.size()), bound.params.data(),
                                                  nullptr, nullptr, 0);
        Result res = sent ? lastResult(conn, error) : Result();
        if (!sent)
            error = errorOf(conn, nullptr);
        if (!res)
            return stopped(error, m_cancelled);
        if (!succeeded(res.get())) {
            error = errorOf(conn, res.get());
            return stopped(error, m_cancelled);
        }
        read(res.get(), result);
        return true;
    }

    // Queued in the client library's pipeline, each statement followed by a
    // synchronisation point of its own, so that one failing leaves the others to run.
    // A statement that cannot be queued is simply not sent ahead: run() then runs it.
    void sendAhead(const QString &sql, const QVariantList &values) override
    {
        if (!m_conn || m_running || m_stalled || PQstatus(m_conn) != CONNECTION_OK)
            return;
        if (m_ahead.empty() && PQpipelineStatus(m_conn) == PQ_PIPELINE_OFF && !PQenterPipelineMode(m_conn))
            return;
        const ParameterTexts bound(values);
        if (!PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(values.size()), nullptr, bound.params.data(), nullptr,
                               nullptr, 0)
            || !PQpipelineSync(m_conn)) {
            qCInfo(lcSql).noquote() << "PostgreSQL:" << QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
            m_stalled = PQstatus(m_conn) != CONNECTION_OK;
            return;
        }
        Ahead ahead;
        ahead.sql = sql;
        ahead.values = values;
        m_ahead.push_back(std::move(ahead));
    }

    // The results no one asked for are not waited for: what still runs is cancelled.
    void dropSentAhead() override
    {
        if (m_ahead.empty())
            return;
        m_dropping = true;
        const auto done = qScopeGuard([this] { m_dropping = false; });
        receiveAhead(m_ahead.size());
        m_ahead.clear();
    }

private:
    // A statement sent ahead, and once read, its outcome.
    struct Ahead
    {
        QString sql;
        QVariantList values;
        bool received = false;
        bool ok = false;
        bool cancelled = false;
        StatementResult result;
        StatementError error;
    };
    // How long a cancelled statement may go on before the session is given up.
    static constexpr int kCancelGraceMs = 3000;

    // Timestamps are local wall-clock values; the session works in the workstation's
    // time zone so that the server's clock reads as local time, and writes dates the
    // one way the values are read. Kept statements are planned for the values of each
    // run, as new ones are. A statement the server works on longer than the limit is
    // stopped there too. Set by a statement rather than at the connect: a connection
    // pooler in front of the server refuses start-up options.
    void setUp()
    {
        const QString tz = QString::fromLatin1(QTimeZone::systemTimeZoneId());
        QString sql = QStringLiteral("SELECT set_config('plan_cache_mode', 'force_custom_plan', false),"
                                     " set_config('DateStyle', 'ISO', false),"
                                     " set_config('statement_timeout', CAST($1 AS text), false)");
        QVariantList values{QString::number(qint64(m_limits.statementSeconds) * 1000)};
        if (!tz.isEmpty()) {
            sql += QStringLiteral(", set_config('TimeZone', CAST($2 AS text), false)");
            values << tz;
        }
        StatementResult result;
        StatementError error;
        if (!run(sql, values, result, error))
            throw base::Error(base::Error::Kind::Database, error.text);
    }

    // A connect the client library gave up on, in the user's words: which server,
    // and why. The library's own text goes to the diagnostics only.
    QString connectFailure(const QString &text, const QString &user, const ServerAddress &address) const
    {
        const auto has = [&text](const char *words) { return text.contains(QLatin1String(words)); };
        const QString who = user.isEmpty() ? QStringLiteral("do sistema") : user;
        if (has("not in hot standby"))
            return QStringLiteral("Nenhum servidor de banco de dados em %1 é uma réplica em espera (target_session_attrs=%2).")
                .arg(m_server, address.sessionAttrs);
        if (has("in hot standby") || has("is read-only") || has("session is read-only"))
            return QStringLiteral("Nenhum servidor de banco de dados em %1 aceita gravação (target_session_attrs=%2).")
                .arg(m_server, address.sessionAttrs);
        if (has("password authentication failed") || has("no password supplied"))
            return QStringLiteral("O servidor de banco de dados %1 recusou o usuário %2 ou a sua senha.").arg(m_server, who);
        if (has("authentication failed"))
            return QStringLiteral("O servidor de banco de dados %1 recusou a autenticação do usuário %2.").arg(m_server, who);
        if (has("role \"") && has("does not exist"))
            return QStringLiteral("O usuário %2 não existe no servidor de banco de dados %1.").arg(m_server, who);
        if (has("database \"") && has("does not exist"))
            return QStringLiteral("O banco de dados %2 não existe no servidor %1.").arg(m_server, address.database);
        if (has("could not translate host name"))
            return QStringLiteral("O servidor de banco de dados %1 não foi encontrado: o nome do servidor é desconhecido.")
                .arg(m_server);
        if (has("timeout expired"))
            return noAnswerText(std::max(1, m_limits.connectSeconds), QStringLiteral("ao pedido de conexão"));
        if (has("Connection refused"))
            return QStringLiteral("O servidor de banco de dados %1 recusou a conexão: não há servidor ouvindo nesse endereço e porta.")
                .arg(m_server);
        if (has("too many") && has("clients"))
            return QStringLiteral("O servidor de banco de dados %1 não aceita mais conexões agora (limite de clientes atingido).")
                .arg(m_server);
        if (has("starting up") || has("shutting down") || has("in recovery mode"))
            return QStringLiteral("O servidor de banco de dados %1 está iniciando ou parando; tente de novo em instantes.")
                .arg(m_server);
        if (has("no pg_hba.conf entry"))
            return QStringLiteral("O servidor de banco de dados %1 não permite a conexão do usuário %2 a partir desta máquina.")
                .arg(m_server, who);
        return QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: %2")
            .arg(m_server, text.section(QLatin1Char('\n'), 0, 0));
    }

    // False, with a statement the server stopped told apart: cancelled on request, or
    // past the statement limit, or the session lost.
    bool stopped(StatementError &error, bool cancelled) const
    {
        if (!error.engineText.isEmpty())
            qCInfo(lcSql).noquote() << "PostgreSQL:" << error.engineText;
        if (error.code == kQueryCanceled)
            error.text = cancelled ? QStringLiteral("A instrução foi cancelada.")
                                     : noAnswerText(m_limits.statementSeconds, QStringLiteral("à instrução"));
        else if (error.code != kNoAnswer && (sessionLost(error) || (m_conn && PQstatus(m_conn) == CONNECTION_BAD)))
            error.text = QStringLiteral("A conexão com o servidor de banco de dados %1 foi perdida: o servidor encerrou "
                                        "a sessão ou a rede caiu.")
                             .arg(m_server);
        return false;
    }

    QString noAnswerText(int seconds, const QString &what) const
    {
        return QStringLiteral("O servidor de banco de dados %1 não respondeu em %2 s %3.").arg(m_server).arg(seconds).arg(what);
    }

    // Waits until the client library holds the next result (or the end of one
    // statement's results). The wait is bounded by the deadline: a server that does
    // not answer by then has stalled, and the session counts as lost. A cancel the
    // server does not act on within a few seconds (it is stopped, the link is cut)
    // ends the wait the same way, as a cancel. A watched wait pauses every few dozen
    // milliseconds for the while-waiting hook. False, with error set, when the
    // session is given up; a link that broke shows in the next result.
    bool waitReady(PGconn *conn, const QDeadlineTimer &deadline, StatementError &error)
    {
        const int pause = watched() || m_dropping ? kWaitStepMs : 1000;
        QElapsedTimer sinceCancel;
        while (PQisBusy(conn)) {
            if (m_cancelled && !sinceCancel.isValid())
                sinceCancel.start();
            const bool givenUp = sinceCancel.isValid() && sinceCancel.hasExpired(kCancelGraceMs);
            const qint64 left = deadline.remainingTime();
            if (left == 0 || givenUp) {
                m_stalled = true;
                error = StatementError{givenUp ? QStringLiteral("A instrução foi cancelada.")
                                               : noAnswerText(std::max(1, m_limits.statementSeconds),
                                                              QStringLiteral("à instrução")),
                                       QString(kNoAnswer), {}};
                return false;
            }
            pollfd fd{PQsocket(conn), POLLIN, 0};
            const int ready = ::poll(&fd, 1, int(std::min<qint64>(left, pause)));
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0 && !PQconsumeInput(conn))
                break;
            // What was sent after a cancelled statement is not wanted either; asked
            // again for each of them, at most every few dozen milliseconds.
            if ((m_dropping || (m_cancelled && !m_ahead.empty()))
                && (!m_cancelAsked.isValid() || m_cancelAsked.hasExpired(kWaitStepMs))) {
                m_cancelAsked.start();
                cancelRunning();
            }
            waited();
        }
        return true;
    }

    QDeadlineTimer statementDeadline() const
    {
        // A little past the limit, so that the server's own timeout speaks first.
        return QDeadlineTimer(qint64(std::max(1, m_limits.statementSeconds)) * 1000 + 2000);
    }

    // Waits for the statement sent last and reads its results; the last one is
    // returned (null with error set when none came).
    Result lastResult(PGconn *conn, StatementError &error)
    {
        const QDeadlineTimer deadline = statementDeadline();
        Result last;
        for (;;) {
            if (!waitReady(conn, deadline, error))
                return Result();
            PGresult *next = PQgetResult(conn);
            if (!next)
                break;
            // The first error is the one that tells what went wrong.
            if (!last || succeeded(last.get()))
                last.reset(next);
            else
                PQclear(next);
            if (PQstatus(conn) == CONNECTION_BAD)
                break;
        }
        if (!last)
            error = errorOf(conn, nullptr);
        return last;
    }

    // Reads, in order, the results of the statements sent ahead among the first
    // count, each row as the server sends it (single-row mode), so that the rows are
    // decoded while the server still produces the next ones. The pipeline is left
    // once nothing sent is unread. When the session is lost meanwhile, every
    // statement still unread fails with that error.
    void receiveAhead(std::size_t count)
    {
        m_cancelled = false;
        m_running = true;
        const auto ended = qScopeGuard([this] { m_running = false; });
        std::size_t i = 0;
        for (; i < count && i < m_ahead.size(); ++i) {
            Ahead &a = m_ahead[i];
            if (a.received)
                continue;
            if (!receiveOne(a)) {
                for (Ahead &rest : m_ahead) {
                    if (!rest.received) {
                        rest.received = true;
                        rest.error = a.error;
                    }
                }
                return;
            }
        }
        const bool unread = std::any_of(m_ahead.begin(), m_ahead.end(), [](const Ahead &a) { return !a.received; });
        if (!unread && PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF)
            PQexitPipelineMode(m_conn);
    }

    // One statement's results and the synchronisation point after it. False when the
    // session is lost (a.error tells how); a statement the server refused is read
    // (a.ok false) and the pipeline goes on.
    bool receiveOne(Ahead &a)
    {
        PGconn *conn = m_conn;
        const QDeadlineTimer deadline = statementDeadline();
        a.received = true;
        a.ok = false;
        PQsetSingleRowMode(conn);
        bool first = true, failed = false;
        for (;;) {
            if (!waitReady(conn, deadline, a.error)) {
                a.cancelled = m_cancelled;
                return false;
            }
            Result r(PQgetResult(conn));
            if (!r)
                break;
            switch (PQresultStatus(r.get())) {
            case PGRES_SINGLE_TUPLE:
            case PGRES_TUPLES_OK:
                if (first)
                    readColumns(r.get(), a.result);
                first = false;
                appendRows(r.get(), a.result);
                break;
            case PGRES_COMMAND_OK:
                a.result.rowsAffected = QByteArray(PQcmdTuples(r.get())).toInt();
                break;
            default:
                if (!failed)
                    a.error = errorOf(conn, r.get());
                failed = true;
                break;
            }
        }
        if (PQstatus(conn) == CONNECTION_BAD) {
            if (!failed)
                a.error = errorOf(conn, nullptr);
            return false;
        }
        if (!waitReady(conn, deadline, a.error)) {
            a.cancelled = m_cancelled;
            return false;
        }
        Result sync(PQgetResult(conn));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
            // Out of step with the server: the session cannot be trusted any more.
            m_stalled = true;
            a.error = errorOf(conn, sync.get());
            a.error.code = QStringLiteral("08006");
            return false;
        }
        a.cancelled = m_cancelled;
        a.ok = !failed;
        return true;
    }

    // The name of the statement kept for the text, prepared now when there is none.
    // The fewest recently used are released beyond a few dozen.
    QByteArray keptStatement(PGconn *conn, const QString &sql, StatementError &error)
    {
        const auto it = std::find_if(m_kept.begin(), m_kept.end(), [&sql](const auto &k) { return k.first == sql; });
        if (it != m_kept.end()) {
            std::rotate(it, it + 1, m_kept.end());
            return m_kept.back().second;
        }
        constexpr std::size_t kKept = 48;
        if (m_kept.size() >= kKept) {
            const QByteArray release = "DEALLOCATE " + m_kept.front().second;
            m_kept.erase(m_kept.begin());
            if (!PQsendQueryParams(conn, release.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                || !lastResult(conn, error))
                return QByteArray();
        }
        const QByteArray name = "r08_" + QByteArray::number(++m_serial);
        if (!PQsendPrepare(conn, name.constData(), sql.toUtf8().constData(), 0, nullptr)) {
            error = errorOf(conn, nullptr);
            return QByteArray();
        }
        const Result res = lastResult(conn, error);
        if (!res)
            return QByteArray();
        if (!succeeded(res.get())) {
            error = errorOf(conn, res.get());
            return QByteArray();
        }
        m_kept.emplace_back(sql, name);
        return name;
    }

    static void readColumns(const PGresult *res, StatementResult &result)
    {
        const int cols = PQnfields(res);
        result.names.clear();
        result.declared = QVector<Declared>(cols, Declared::None);
        for (int c = 0; c < cols; ++c) {
            result.names << QString::fromUtf8(PQfname(res, c));
            result.declared[c] = declaredOf(res, c);
        }
    }

    static void appendRows(const PGresult *res, StatementResult &result)
    {
        const int cols = PQnfields(res);
        const int rows = PQntuples(res);
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = valueOf(res, r, c);
            result.rows.append(std::move(row));
        }
    }

    static void read(const PGresult *res, StatementResult &result)
    {
        readColumns(res, result);
        result.rows.reserve(PQntuples(res));
        appendRows(res, result);
        result.rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult *>(res))).toInt();
    }

    WaitLimits m_limits;
    QString m_server; // host:port[,host:port...], as shown in messages
    bool m_stalled = false;
    QMutex m_cancelMutex;
    std::unique_ptr<PGcancel, CancelDeleter> m_cancel;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    PGconn *m_conn = nullptr;
    std::vector<std::pair<QString, QByteArray>> m_kept; // most recently used last
    quint64 m_serial = 0;
    std::deque<Ahead> m_ahead; // sent, in the order the server runs them
    bool m_dropping = false;
    QElapsedTimer m_cancelAsked;
};

} // namespace

std::unique_ptr<Dialect> createPostgresDialect(const HostNames &names)
{
    return std::make_unique<PostgresDialect>(names);
}

} // namespace data
