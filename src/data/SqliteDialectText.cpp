#include "DialectText_p.h"
#include "Dialects_p.h"
#include "StatementText.h"
#include "UntypedText.h"

#include <QDate>
#include <QDateTime>

namespace data {

namespace {

QString sqliteDateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Dates are stored as "yyyy-MM-dd" text and timestamps with their time of day; a
// date-time at midnight stands for a date, so that it compares equal to the stored date.
QString sqliteDateTimeText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return sqliteDateText(dt.date());
    return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One file, no schemas: the host's names lose their schema, package functions are
// plain functions, the server's words are functions the session registers.
class SqliteText final : public StatementText
{
public:
    explicit SqliteText(const HostNames &names) : StatementText(names), m_rewriter(names) {}

    QString translate(const QString &sql) const override
    {
        return rewriteOutsideLiterals(sql, [this](const QString &text) {
            QString s = m_rewriter.packageCalls(text, false);
            s = m_rewriter.withoutSchemas(s);
            return m_rewriter.serverWords(s, QStringLiteral("sysdate()"), QStringLiteral("user()"),
                                         QStringLiteral("group_concat("));
        });
    }

    QString placeholder(const QVariant &) const override { return QStringLiteral("?"); }
    QString positional(int) const override { return QStringLiteral("?"); }

    QVariant toDriver(const QVariant &v) const override
    {
        if (isUntypedText(v))
            return untypedTextOf(v);
        switch (v.typeId()) {
        case QMetaType::QDate:
            return sqliteDateText(v.toDate());
        case QMetaType::QDateTime:
            return sqliteDateTimeText(v.toDateTime());
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }

    // SQLite has no roles: the database's own function checks the role's password.
    QString enableRoleStatement() const override
    {
        if (names().roleFunction.isEmpty())
            return QString();
        return QStringLiteral("SELECT %1(%2, :senha)").arg(names().roleFunction, quotedText(names().role.toUpper()));
    }

protected:
    QString typedLiteral(const QVariant &v) const override
    {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QDate:
            return quotedText(sqliteDateText(v.toDate()));
        case QMetaType::QDateTime:
            return quotedText(sqliteDateTimeText(v.toDateTime()));
        case QMetaType::QByteArray:
            return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
        default:
            return quotedText(isUntypedText(v) ? untypedTextOf(v) : v.toString());
        }
    }

private:
    HostNameRewriter m_rewriter;
};

} // namespace

std::unique_ptr<StatementText> createSqliteText(const HostNames &names)
{
    return std::make_unique<SqliteText>(names);
}

} // namespace data
