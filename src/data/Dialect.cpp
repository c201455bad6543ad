#include "Dialect.h"

#include "SqlText_p.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace data {

namespace {

// The server's words that both engines spell differently: the clock, the session's
// user and the comma-joining aggregate.
const QRegularExpression sysdateRe(QStringLiteral(R"(\bSYSDATE\b(?!\s*\())"),
                                   QRegularExpression::CaseInsensitiveOption);
const QRegularExpression userRe(QStringLiteral(R"((?<![.\w])USER\b(?!\s*\())"),
                                QRegularExpression::CaseInsensitiveOption);
const QRegularExpression concatRe(QStringLiteral(R"(\bWM_CONCAT\s*\()"),
                                  QRegularExpression::CaseInsensitiveOption);

const QRegularExpression &packageCallRe()
{
    // schema.pkg_name.function, with or without an argument list
    static const QRegularExpression re(
        QStringLiteral(R"(\b(voran\w*)\.(pkg_\w+)\.(\w+)\b(\s*\()?)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString rewritePackageCalls(const QString &sql, bool keepSchema)
{
    QString out;
    out.reserve(sql.size());
    qsizetype last = 0;
    auto it = packageCallRe().globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(sql).mid(last, m.capturedStart() - last);
        if (keepSchema)
            out += m.captured(1) + QLatin1Char('.');
        out += m.captured(2) + QStringLiteral("__") + m.captured(3);
        out += m.capturedLength(4) > 0 ? m.captured(4) : QStringLiteral("()");
        last = m.capturedEnd();
    }
    out += QStringView(sql).mid(last);
    return out;
}

// Applies `code` to the statement text outside quoted literals, quoted names and
// comments, and `literal` to each single-quoted literal (quotes included), so that a
// word the user typed into a literal is never taken for a name to translate.
template <typename Code, typename Literal>
QString rewriteOutsideLiterals(const QString &sql, Code code, Literal literal)
{
    QString out;
    out.reserve(sql.size() + 16);
    forEachSqlPiece(sql, [&](SqlPiece kind, qsizetype start, qsizetype end) {
        const QString piece = sql.mid(start, end - start);
        if (kind == SqlPiece::Code)
            out += code(piece);
        else if (kind == SqlPiece::Literal)
            out += literal(piece);
        else
            out += piece;
    });
    return out;
}

class SqliteDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::SQLite; }

    QString translate(const QString &sql) const override
    {
        static const QRegularExpression schemaRe(QStringLiteral(R"(\bvoran(_fis|_pcp|_mat|_pec)?\.)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression dateRe(QStringLiteral(R"('(\d{2})/(\d{2})/(\d{4})')"));

        auto code = [](const QString &text) {
            QString s = rewritePackageCalls(text, false);
            s.replace(schemaRe, QString());
            s.replace(sysdateRe, QStringLiteral("sysdate()"));
            s.replace(userRe, QStringLiteral("user()"));
            s.replace(concatRe, QStringLiteral("group_concat("));
            return s;
        };
        // A literal that is exactly a day/month/year date is read by the session as a
        // date; SQLite keeps dates as ISO text.
        auto literal = [](const QString &text) {
            const auto m = dateRe.match(text);
            if (m.hasMatch() && m.capturedLength() == text.size())
                return QStringLiteral("'%1-%2-%3'").arg(m.captured(3), m.captured(2), m.captured(1));
            return text;
        };
        return rewriteOutsideLiterals(sql, code, literal);
    }

    QString placeholder(const QVariant &) const override { return QStringLiteral("?"); }
    QString positional(int) const override { return QStringLiteral("?"); }

    QString enableRoleStatement() const override
    {
        return QStringLiteral("SELECT voran.set_role('VORAN_USER', :senha)");
    }

    QVariant toDriver(const QVariant &v) const override
    {
        switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime: {
            // Dates are stored as "yyyy-MM-dd" text and timestamps with their time of
            // day; a date-time at midnight stands for a date, so that it compares
            // equal to the stored date.
            const QDateTime dt = v.toDateTime();
            if (dt.time() == QTime(0, 0))
                return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
            const QString fmt = dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss");
            return dt.toString(fmt);
        }
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }
};

class PostgresDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::PostgreSQL; }

    QString translate(const QString &sql) const override
    {
        auto code = [](const QString &text) {
            QString s = rewritePackageCalls(text, true);
            s.replace(sysdateRe, QStringLiteral("voran.sysdate()"));
            // The login's name: once the module's role is enabled, current_user names the role.
            s.replace(userRe, QStringLiteral("upper(session_user)"));
            s.replace(concatRe, QStringLiteral("voran.wm_concat("));
            return s;
        };
        return rewriteOutsideLiterals(sql, code, [](const QString &text) { return text; });
    }

    QString enableRoleStatement() const override { return QStringLiteral("SET ROLE voran_user"); }

    // Numbered: the driver's own scan for "?" knows no comments, and an apostrophe
    // in a comment would hide every "?" after it.
    QString positional(int n) const override { return QStringLiteral("$%1").arg(n); }

    QString placeholder(const QVariant &v) const override
    {
        // The server cannot infer the type of every parameter (":d is null"), so each
        // occurrence carries the type of the bound value. A null without a type is
        // the literal NULL, which takes its type from where it stands (a column of
        // an INSERT, a function's argument).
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
};

} // namespace

std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

} // namespace data
