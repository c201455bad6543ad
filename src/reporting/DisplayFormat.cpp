/*
 * Turns values into display text from format strings. text() is the general entry: it picks by the
 * type held, sending numbers with a format to number() and dates and times with one to dateTime(),
 * and uses default displays otherwise. number() chooses one of up to three sections separated by
 * semicolons and has formatSection() lay the digits into it. dateTime() walks its format one run
 * of equal letters at a time.
 */
#include "DisplayFormat.h"

#include "base/VariantTypes.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace reporting {

namespace {

// A value's default display: the date, and the time when it is not midnight.
const QString kDefaultDate = QStringLiteral("dd/MM/yyyy");
const QString kDefaultTime = QStringLiteral("hh:mm:ss");

// Splits at ';' outside quotes.
QStringList sections(const QString &format)
{
    // Starts with one empty part, so that number() can read part 0 even for an empty format.
    QStringList parts(QString{});
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            parts.append(QString());
            continue;
        }
        // Quotes stay in the part, because formatSection() needs them to tell literal text from
        // digits.
        parts.last().append(c);
    }
    return parts;
}

QString formatSection(double value, const QString &section)
{
    // Literal text before and after the digit pattern; quotes are dropped.
    QString prefix, pattern, suffix;
    QChar quote;
    bool seenDigits = false;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigits ? suffix : prefix).append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#' || ((c == u'.' || c == u',') && (seenDigits || pattern.isEmpty()))) {
            if (!suffix.isEmpty()) { // digits again after literal text: keep it simple, treat as literal
                suffix.append(c);
                continue;
            }
            // A point or comma may open the pattern, but only 0 or # makes it a digit pattern.
            seenDigits = seenDigits || c == u'0' || c == u'#';
            pattern.append(c);
        } else {
            (seenDigits ? suffix : prefix).append(c);
        }
    }
    // Without a digit position the section is plain text and the value is not shown.
    if (!seenDigits)
        return prefix + pattern + suffix;

    const qsizetype point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int minInt = int(intPattern.count(u'0'));
    const bool grouped = intPattern.contains(u',');
    const int minDec = int(fracPattern.count(u'0'));
    const int maxDec = minDec + int(fracPattern.count(u'#'));

    const QLocale locale;
    // Rounds to the most decimals allowed, always with a point whatever the locale, so the split
    // below holds. With 0.0## the value 2.5 becomes 2.500, and the loop trims it to 2.5.
    QString digits = QString::number(qAbs(value), 'f', maxDec);
    QString intDigits = digits.section(u'.', 0, 0);
    QString fracDigits = digits.section(u'.', 1, 1);
    while (fracDigits.size() > minDec && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // Zeros before the point appear only where the pattern asks for them: 0.5 prints without one
    // under #.00, and 7 prints as 007 under 000.
    while (intDigits.size() > 0 && intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    if (grouped) {
        const QString separator = locale.groupSeparator();
        // Works from the right so that earlier insertions do not shift later positions: 1234567 is
        // split at 4, then at 1. Padding zeros are grouped too.
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, separator);
    }
    // A negative value that rounds to zero prints without its minus.
    auto significant = [](const QString &s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    };
    const bool negative = value < 0 && (significant(intDigits) || significant(fracDigits));
    QString text = intDigits;
    if (!fracDigits.isEmpty())
        text += locale.decimalPoint() + fracDigits;
    // The minus goes before the literal prefix: -5 under $0 prints as -$5.
    return (negative ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

QString defaultDateTime(const QDateTime &value)
{
    if (value.time() == QTime(0, 0))
        return value.toString(kDefaultDate);
    return value.toString(kDefaultDate + QLatin1Char(' ') + kDefaultTime);
}

} // namespace

QString DisplayFormat::number(double value, const QString &format)
{
    const QStringList parts = sections(format);
    // The negative section gets the value without its sign and supplies its own marks: -5 under
    // 0;(0) prints as (5). If that section is missing or empty, the first one prints the minus.
    if (value < 0 && parts.size() > 1 && !parts.at(1).isEmpty())
        return formatSection(-value, parts.at(1));
    // Only an exact zero counts; 0.001 uses the first section even when it rounds to 0.00.
    if (value == 0 && parts.size() > 2 && !parts.at(2).isEmpty())
        return formatSection(0, parts.at(2));
    return formatSection(value, parts.at(0));
}

QString DisplayFormat::dateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // Letter case is ignored, so Dd is one run of two.
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        // Pads only when the run is at least as long as the field: day 5 prints as 5 for d and as
        // 05 for dd.
        auto padded = [run](int n, int width) {
            return run >= width ? QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) : QString::number(n);
        };
        switch (lower.unicode()) {
        case 'd': out += padded(date.day(), 2); break;
        case 'm':
            // The letter m means minutes when the last field was the hour, otherwise the month: in
            // dd/mm hh:mm the first is the month, the second the minutes.
            out += afterHour ? padded(time.minute(), 2) : padded(date.month(), 2);
            afterHour = false;
            break;
        case 'y':
            out += run >= 4 ? QString::number(date.year()) : padded(date.year() % 100, 2);
            break;
        case 'h': out += padded(time.hour(), 2); break;
        case 'n': out += padded(time.minute(), 2); break;
        case 's': out += padded(time.second(), 2); break;
        case 'z': out += padded(time.msec(), 3); break;
        default:
            out += format.mid(i, run);
            i += run;
            // Skips the update of afterHour, so the colon in hh:mm does not break the link between
            // the hour and its minutes.
            continue;
        }
        afterHour = lower == u'h';
        i += run;
    }
    return out;
}

QString DisplayFormat::text(const QVariant &value, const QString &format, bool blankWhenZero)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (base::holdsNumber(value)) {
        // Tests the value itself, not its rounded text: 0.001 under 0.00 still prints.
        if (blankWhenZero && value.toDouble() == 0)
            return QString();
        if (!format.isEmpty())
            return number(value.toDouble(), format);
        if (base::holdsInteger(value))
            return value.toString();
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, with the
        // locale's decimal sign.
        return locale.toString(value.toDouble(), 'g', 15);
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return format.isEmpty() ? defaultDateTime(value.toDateTime()) : dateTime(value.toDateTime(), format);
    case QMetaType::QDate:
        return format.isEmpty() ? value.toDate().toString(kDefaultDate)
                                : dateTime(value.toDate().startOfDay(), format);
    case QMetaType::QTime:
        // dateTime() returns nothing for an invalid date-time, so a bare time has to be given a
        // date first.
        return format.isEmpty() ? value.toTime().toString(kDefaultTime)
                                : dateTime(QDateTime(dayZero(), value.toTime()), format);
    default:
        // Other types print as their own text, and the format is ignored.
        return value.toString();
    }
}

} // namespace reporting
