/*
 * Turns a column, a comparison name and a word into a search condition with a bound value, and
 * places conditions and orderings in a statement held as a list of lines. searchCondition() builds
 * the column expression and applies the letter case, leaving operator, placeholder and pattern to
 * comparison(). The two placing functions edit the caller's lines directly and put their marker
 * back, so a later search or ordering finds its place again. fieldText() stands apart and turns
 * field values into display text.
 */
#include "SearchSql.h"

#include "locale/FormatSettings.h"

#include <QDateTime>
#include <QLocale>

namespace lookup {

QStringList comparisons()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

namespace {

// The text with the 26 ASCII letters from `from` on written as those from `to` on;
// every other character as it stands.
QString asciiLetters(const QString &text, char16_t from, char16_t to)
{
    QString out = text;
    for (QChar &c : out) {
        // Raising 'c' gives 99 - 97 + 65 = 67, which is 'C'; a letter such as 'ç' (231) lies
        // outside the 26 and is left alone.
        if (c.unicode() >= from && c.unicode() < from + 26)
            c = QChar(c.unicode() - from + to);
    }
    return out;
}

} // namespace

QString asciiUpper(const QString &text)
{
    return asciiLetters(text, u'a', u'A');
}

QString asciiLower(const QString &text)
{
    return asciiLetters(text, u'A', u'a');
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // The begin < end tests keep both loops inside the text; a word of blanks alone ends with
    // begin == end and gives an empty text.
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

Condition comparison(const QString &comparisonName, const QString &word)
{
    const QString value = trimmed(word);
    const QString placeholder = QLatin1Char(':') + kWordParameter;
    const bool contains = comparisonName == QLatin1String("Contendo");
    const bool starts = comparisonName == QLatin1String("Iniciado");
    const bool ends = comparisonName == QLatin1String("Finalizado");
    // Outside the three LIKE names, the name itself is the SQL operator: "<=" gives "<=
    // :palavra_pesquisa " with the trimmed word as the value.
    if (!contains && !starts && !ends)
        return {comparisonName + QLatin1Char(' ') + placeholder + QLatin1Char(' '), value};

    // The engines differ on LIKE's default escape (a backslash on one, none on the
    // other): an explicit one that only escapes itself makes them agree.
    QString pattern = value;
    // "10!" searched with Iniciado becomes the pattern "10!!%". Without the doubling, "10!%" would
    // look for a literal percent sign after the 10.
    pattern.replace(kLikeEscape, QString(2, kLikeEscape));
    if (contains || ends)
        pattern.prepend(QLatin1Char('%'));
    if (contains || starts)
        pattern.append(QLatin1Char('%'));
    return {QStringLiteral("LIKE %1 ESCAPE '%2' ").arg(placeholder, kLikeEscape), pattern};
}

QString quotedName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

Condition searchCondition(const QString &column, bool columnIsText, LetterCase letterCase,
                          const QString &comparisonName, const QString &word)
{
    const bool like = comparisonName == QLatin1String("Contendo") || comparisonName == QLatin1String("Iniciado")
                   || comparisonName == QLatin1String("Finalizado");
    QString expression = quotedName(column);
    // The cast goes innermost, so that UPPER or LOWER receives text: a numeric column COD with
    // Upper becomes UPPER(CAST("COD" AS VARCHAR(4000))).
    if (!columnIsText && (like || letterCase != LetterCase::AsTyped))
        expression = QLatin1String("CAST(") + expression + QLatin1String(" AS VARCHAR(4000))");
    QString value = word;
    switch (letterCase) {
    case LetterCase::Upper:
        expression = QLatin1String("UPPER(") + expression + QLatin1Char(')');
        value = asciiUpper(word);
        break;
    case LetterCase::Lower:
        expression = QLatin1String("LOWER(") + expression + QLatin1Char(')');
        value = asciiLower(word);
        break;
    case LetterCase::AsTyped:
        break;
    }
    const Condition c = comparison(comparisonName, value);
    return {QLatin1String("WHERE ") + expression + QLatin1Char(' ') + c.text, c.value};
}

int lastLineContaining(const QStringList &lines, const QString &marker)
{
    // The search runs from the end because the caller's own SELECT stands above the markers and
    // may contain the same text.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines[i].contains(marker))
            return i;
    }
    return -1;
}

void placeSearchCondition(QStringList &lines, const QString &condition)
{
    const int where = lastLineContaining(lines, kWhereMarker);
    const int orderBy = lastLineContaining(lines, kOrderByMarker);
    int at = where;
    if (where >= 0 && orderBy > where)
        lines.remove(where, orderBy - where);
    else if (where < 0)
        at = orderBy >= 0 ? orderBy : int(lines.size());
    lines.insert(at, kWhereMarker);
    lines.insert(at + 1, condition);
}

void placeOrdering(QStringList &lines, const QString &orderingLine)
{
    const int orderBy = lastLineContaining(lines, kOrderByMarker);
    if (orderBy >= 0)
        lines.remove(orderBy, lines.size() - orderBy);
    lines << kOrderByMarker << orderingLine;
}

QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3 with the
        // locale's decimal sign. Numbers with more than 15 digits before the decimal sign switch
        // to exponent form.
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(locale::FormatSettings::shortDateFormat());
        // Midnight is taken to mean a date without a time, so a value stored at exactly 00:00:00
        // shows the date alone.
        if (dt.time() != QTime(0, 0))
            text += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace lookup
