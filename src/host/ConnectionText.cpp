/*
 * Splits a text into lines once, then answers lookups by scanning them for name=value.
 */
#include "ConnectionText.h"

#include <QRegularExpression>

namespace host {

ConnectionText::ConnectionText(const QString &text)
    : m_lines(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
{
}

QString ConnectionText::value(const QString &name) const
{
    for (const QString &line : m_lines) {
        // Only the first '=' divides, so "a=b=c" gives "b=c" for a; the first matching line wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString ConnectionText::trimmed(const QString &value)
{
    qsizetype begin = 0, end = value.size();
    // Tabs and other control characters go too; a text of blanks ends with begin == end.
    while (begin < end && value[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && value[end - 1] <= QLatin1Char(' '))
        --end;
    return value.mid(begin, end - begin);
}

} // namespace host
