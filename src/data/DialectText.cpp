/*
 * Rewrites SQL written with the host's names: package calls become plain function names, schema
 * prefixes are removed and a few server words give way to texts the caller supplies. It matches
 * patterns over the whole text without parsing it, so a caller that must keep literals unchanged
 * has to pass only the text outside them. packageCalls() recognises a call by its schema, so it
 * must run before withoutSchemas().
 */
#include "DialectText_p.h"

#include <QStringList>

namespace data {

namespace {

// An alternation of the names, matched as they are written.
QString alternatives(const QStringList &names)
{
    QStringList escaped;
    for (const QString &name : names) {
        // An empty alternative would match at every position, so empty names are left out.
        if (!name.isEmpty())
            escaped << QRegularExpression::escape(name);
    }
    // A pattern that matches nothing when there is no name.
    return escaped.isEmpty() ? QStringLiteral("(?!)") : escaped.join(QLatin1Char('|'));
}

const QRegularExpression &sysdateRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\bSYSDATE\b(?!\s*\())"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &userRe()
{
    // Skips T.USER, CURRENT_USER, USER_ID and a call such as USER(.
    static const QRegularExpression re(QStringLiteral(R"((?<![.\w])USER\b(?!\s*\())"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &concatRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\bWM_CONCAT\s*\()"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

// In m_packageCall, group 1 is the schema, 2 the package with its prefix, 3 the function and 4 an
// opening parenthesis, if there is one.
HostNameRewriter::HostNameRewriter(const HostNames &names)
    : m_packageCall(QStringLiteral(R"(\b(%1)\.(%2\w+)\.(\w+)\b(\s*\()?)")
                        .arg(alternatives(names.schemas),
                             names.packagePrefix.isEmpty() ? QStringLiteral("(?!)")
                                                           : QRegularExpression::escape(names.packagePrefix)),
                    QRegularExpression::CaseInsensitiveOption)
    , m_schema(QStringLiteral(R"(\b(%1)\.)").arg(alternatives(names.schemas)),
               QRegularExpression::CaseInsensitiveOption)
{
}

QString HostNameRewriter::packageCalls(const QString &sql, bool keepSchema) const
{
    QString out;
    out.reserve(sql.size());
    qsizetype last = 0;
    auto it = m_packageCall.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(sql).mid(last, m.capturedStart() - last);
        if (keepSchema)
            out += m.captured(1) + QLatin1Char('.');
        out += m.captured(2) + QStringLiteral("__") + m.captured(3);
        // A call written without parentheses gets an empty pair: with schema APP and prefix PKG_,
        // APP.PKG_UTIL.TODAY becomes PKG_UTIL__TODAY(), while APP.PKG_UTIL.CALC(1) becomes
        // PKG_UTIL__CALC(1).
        out += m.capturedLength(4) > 0 ? m.captured(4) : QStringLiteral("()");
        last = m.capturedEnd();
    }
    out += QStringView(sql).mid(last);
    return out;
}

QString HostNameRewriter::withoutSchemas(const QString &sql) const
{
    return QString(sql).replace(m_schema, QString());
}

// The replacements run in turn, so the later patterns also see the text put in by the earlier
// ones. The concat pattern consumes the opening parenthesis, so its replacement must supply one.
QString HostNameRewriter::serverWords(const QString &sql, const QString &sysdate, const QString &user,
                                      const QString &concat) const
{
    QString s = sql;
    s.replace(sysdateRe(), sysdate);
    s.replace(userRe(), user);
    s.replace(concatRe(), concat);
    return s;
}

// Doubles inner quotes: it's becomes 'it''s'.
QString quotedText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace data
