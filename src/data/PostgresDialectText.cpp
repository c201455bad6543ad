#include "DialectText_p.h"
#include "Dialects_p.h"
#include "StatementText.h"
#include "UntypedText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace data {

QByteArray postgresParameterText(const QVariant &v, bool &isNull)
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

namespace {

// Schemas kept, package functions as schema.package__function, the server's words
// as functions of the reference schema; numbered placeholders, each typed by its value.
class PostgresText final : public StatementText
{
public:
    explicit PostgresText(const HostNames &names) : StatementText(names), m_rewriter(names) {}

    QString translate(const QString &sql) const override
    {
        const QString schema = names().functionSchema.isEmpty() ? QString() : names().functionSchema + QLatin1Char('.');
        return rewriteOutsideLiterals(sql, [&](const QString &text) {
            // The login's name: once the module's role is enabled, current_user names the role.
            return m_rewriter.serverWords(m_rewriter.packageCalls(text, true), schema + QStringLiteral("sysdate()"),
                                          QStringLiteral("upper(session_user)"), schema + QStringLiteral("wm_concat("));
        });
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
            return untypedTextOf(v);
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

protected:
    QString typedLiteral(const QVariant &v) const override
    {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            bool isNull = false;
            const QString number = QString::fromLatin1(postgresParameterText(v, isNull));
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
            const QString text = isUntypedText(v) ? untypedTextOf(v) : v.toString();
            if (!text.contains(QLatin1Char('\\')))
                return quotedText(text);
            return QLatin1Char('E') + quotedText(QString(text).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
        }
        }
    }

private:
    HostNameRewriter m_rewriter;
};

} // namespace

std::unique_ptr<StatementText> createPostgresText(const HostNames &names)
{
    return std::make_unique<PostgresText>(names);
}

} // namespace data
