/*
 * Splits the connection text into lines once, at construction, and searches them in order on each
 * lookup. setLogin chains the pieces: value finds the raw text, trimmed strips it, and the
 * connection receives the result. A missing line therefore reaches the connection as an empty
 * string, not as an error.
 */
#include "ConnectionText.h"

#include "data/Connection.h"

#include <QRegularExpression>

namespace session {

namespace {

// Letter case counts for nothing in the ASCII letters alone: no other character is
// taken for one of them ("ſ" is not "s").
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i].unicode()) != lower(b[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

ConnectionText::ConnectionText(const QString &text)
    : m_lines(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
{
}

QString ConnectionText::value(const QString &name) const
{
    for (const QString &line : m_lines) {
        // Only the first "=" separates, so "PASSWORD=a=b" gives "a=b"; a line without one is
        // skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && sameName(QStringView(line).left(eq), name))
            return line.mid(eq + 1);
    }
    return QString();
}

QString ConnectionText::trimmed(const QString &value)
{
    qsizetype begin = 0, end = value.size();
    // Strips U+0000 to U+0020 only: a no-break space stays. An all-blank value ends with begin
    // equal to end.
    while (begin < end && value[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && value[end - 1] <= QLatin1Char(' '))
        --end;
    return value.mid(begin, end - begin);
}

void ConnectionText::setLogin(data::Connection &connection) const
{
    connection.setDatabase(trimmed(value(serverNameKey())));
    connection.setUserName(trimmed(value(QStringLiteral("USER NAME"))));
    connection.setPassword(trimmed(value(QStringLiteral("PASSWORD"))));
}

} // namespace session
