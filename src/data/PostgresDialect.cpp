#include "DialectText_p.h"
#include "Dialects_p.h"
#include "StatementResult_p.h"
#include "UntypedText.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <libpq-fe.h>
#include <memory>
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

PGconn *connectionOf(const QSqlDatabase &db)
{
    // The driver hands out its PGconn* as an opaque pointer type, named after the
    // structure the libpq type stands for.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn *const *>(v.constData());
    return nullptr;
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

// A bound value in the server's text form; null stays a null pointer. A null text is
// a null value, as it is for SQLite.
QByteArray parameterText(const QVariant &v, bool &isNull)
{
    isNull = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
    if (isNull)
        return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return "NaN";
        if (std::isinf(d))
            return d < 0 ? "-Infinity" : "Infinity";
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

QSqlError errorOf(PGconn *conn, const PGresult *res)
{
    const char *message = res ? PQresultErrorMessage(res) : nullptr;
    QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(conn)).trimmed();
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QString(), text, QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

bool succeeded(const PGresult *res)
{
    const ExecStatusType status = PQresultStatus(res);
    return res && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

class PostgresDialect final : public Dialect
{
public:
    explicit PostgresDialect(const HostNames &names) : Dialect(names), m_rewriter(names) {}

    Engine engine() const override { return Engine::PostgreSQL; }

    QString translate(const QString &sql) const override
    {
        const QString schema = names().functionSchema.isEmpty() ? QString() : names().functionSchema + QLatin1Char('.');
        return rewriteOutsideLiterals(sql, [&](const QString &text) {
            // The login's name: once the module's role is enabled, current_user names the role.
            return m_rewriter.serverWords(m_rewriter.packageCalls(text, true), schema + QStringLiteral("sysdate()"),
                                          QStringLiteral("upper(session_user)"), schema + QStringLiteral("wm_concat("));
        });
    }

    QString typedLiteral(const QVariant &v) const override
    {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            bool isNull = false;
            const QString number = QString::fromLatin1(parameterText(v, isNull));
            if (!std::isfinite(v.toDouble()))
                return QStringLiteral("CAST('%1' AS double precision)").arg(number);
            return number;
        }
        case QMetaType::QDate:
            return QStringLiteral("DATE '%1'").arg(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        case QMetaType::QDateTime:
            return QStringLiteral("TIMESTAMP '%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        case QMetaType::QByteArray:
            return QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(v.toByteArray().toHex()));
        default: {
            // A backslash means itself only while standard_conforming_strings is on; an
            // escape string literal reads it the same way whatever the setting.
            const QString text = isUntypedText(v) ? v.value<UntypedText>().text : v.toString();
            if (!text.contains(QLatin1Char('\\')))
                return quotedText(text);
            return QLatin1Char('E') + quotedText(QString(text).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
        }
        }
    }

    QString enableRoleStatement() const override { return QStringLiteral("SET ROLE %1").arg(names().role); }

    // Numbered: the text reaches the server as it is, and each value travels apart.
    QString positional(int n) const override { return QStringLiteral("$%1").arg(n); }

    QString placeholder(const QVariant &v) const override
    {
        // The server cannot infer the type of every parameter (":d is null"), so each
        // occurrence carries the type of the bound value. A null without a type is
        // the literal NULL, which takes its type from where it stands (a column of
        // an INSERT, a function's argument). An untyped text takes the type of what
        // it is compared with, as a quoted literal does.
        if (isUntypedText(v))
            return QStringLiteral("?");
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return QStringLiteral("NULL");
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::SChar:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            return QStringLiteral("CAST(? AS bigint)");
        case QMetaType::Double:
        case QMetaType::Float:
            return QStringLiteral("CAST(? AS double precision)");
        case QMetaType::Bool:
            return QStringLiteral("CAST(? AS integer)");
        case QMetaType::QDate:
            return QStringLiteral("CAST(? AS date)");
        case QMetaType::QDateTime:
            return QStringLiteral("CAST(? AS timestamp)");
        case QMetaType::QByteArray:
            return QStringLiteral("CAST(? AS bytea)");
        default:
            return QStringLiteral("CAST(? AS text)");
        }
    }

    QVariant toDriver(const QVariant &v) const override
    {
        if (isUntypedText(v))
            return v.value<UntypedText>().text;
        switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            // Sent as local wall-clock text, so the session's time zone plays no part.
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }

    void sessionStarted(const QSqlDatabase &db) override
    {
        m_kept.clear();
        m_conn = connectionOf(db);
    }

    void sessionEnding() override
    {
        m_kept.clear();
        m_conn = nullptr;
    }

    bool sessionBroken(const QSqlDatabase &db) const override
    {
        PGconn *conn = connectionOf(db);
        return !conn || PQstatus(conn) == CONNECTION_BAD;
    }

    // Every statement goes through the extended query protocol, which runs exactly
    // one statement and never reads a value as part of the text. Statements with
    // values are prepared once per session and kept: preparing and releasing are
    // round trips of their own.
    bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, StatementResult &result,
             QSqlError &error) override
    {
        PGconn *conn = connectionOf(db);
        if (!conn) {
            error = QSqlError(QString(), QStringLiteral("Conexão PostgreSQL sem manipulador."),
                              QSqlError::ConnectionError);
            return false;
        }
        if (conn != m_conn)
            sessionStarted(db);

        std::vector<QByteArray> texts(values.size());
        std::vector<const char *> params(values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            bool isNull = false;
            texts[i] = parameterText(values[i], isNull);
            params[i] = isNull ? nullptr : texts[i].constData();
        }
        const QByteArray text = sql.toUtf8();
        Result res;
        if (values.isEmpty()) {
            res.reset(PQexecParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        } else {
            const QByteArray name = keptStatement(conn, sql, error);
            if (name.isEmpty())
                return false;
            res.reset(PQexecPrepared(conn, name.constData(), int(values.size()), params.data(), nullptr, nullptr, 0));
        }
        if (!succeeded(res.get())) {
            error = errorOf(conn, res.get());
            return false;
        }
        read(res.get(), result);
        return true;
    }

private:
    // The name of the statement kept for the text, prepared now when there is none.
    // The fewest recently used are released beyond a few dozen.
    QByteArray keptStatement(PGconn *conn, const QString &sql, QSqlError &error)
    {
        const auto it = std::find_if(m_kept.begin(), m_kept.end(), [&sql](const auto &k) { return k.first == sql; });
        if (it != m_kept.end()) {
            std::rotate(it, it + 1, m_kept.end());
            return m_kept.back().second;
        }
        constexpr std::size_t kKept = 48;
        if (m_kept.size() >= kKept) {
            const QByteArray release = "DEALLOCATE " + m_kept.front().second;
            Result(PQexecParams(conn, release.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
            m_kept.erase(m_kept.begin());
        }
        const QByteArray name = "r08_" + QByteArray::number(++m_serial);
        Result res(PQprepare(conn, name.constData(), sql.toUtf8().constData(), 0, nullptr));
        if (!succeeded(res.get())) {
            error = errorOf(conn, res.get());
            return QByteArray();
        }
        m_kept.emplace_back(sql, name);
        return name;
    }

    static void read(const PGresult *res, StatementResult &result)
    {
        const int cols = PQnfields(res);
        const int rows = PQntuples(res);
        result.names.clear();
        result.declared = QVector<Declared>(cols, Declared::None);
        for (int c = 0; c < cols; ++c) {
            result.names << QString::fromUtf8(PQfname(res, c));
            result.declared[c] = declaredOf(res, c);
        }
        result.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = valueOf(res, r, c);
            result.rows.append(std::move(row));
        }
        result.rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult *>(res))).toInt();
    }

    HostNameRewriter m_rewriter;
    PGconn *m_conn = nullptr;
    std::vector<std::pair<QString, QByteArray>> m_kept; // most recently used last
    quint64 m_serial = 0;
};

} // namespace

std::unique_ptr<Dialect> createPostgresDialect(const HostNames &names)
{
    return std::make_unique<PostgresDialect>(names);
}

} // namespace data
