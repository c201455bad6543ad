#include "SearchSql.h"

#include "database/FormatSettings.h"

#include <QDateTime>
#include <QLocale>

namespace lookup {

QStringList comparisons()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    }
    return out;
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString predicado(const QString &operador, const QString &valor)
{
    QString word = trimmed(valor);
    word.replace(QLatin1Char('\''), QLatin1String("''"));
    const auto literal = [](const QString &body) -> QString { return QLatin1Char('\'') + body + QLatin1String("' "); };
    if (operador == QLatin1String("Contendo"))
        return QLatin1String("LIKE ") + literal(QLatin1Char('%') + word + QLatin1Char('%'));
    if (operador == QLatin1String("Iniciado"))
        return QLatin1String("LIKE ") + literal(word + QLatin1Char('%'));
    if (operador == QLatin1String("Finalizado"))
        return QLatin1String("LIKE ") + literal(QLatin1Char('%') + word);
    return operador + QLatin1Char(' ') + literal(word);
}

QString quotedName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString searchCondition(const QString &column, bool columnIsText, LetterCase letterCase,
                        const QString &operador, const QString &word)
{
    const bool like = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
                   || operador == QLatin1String("Finalizado");
    QString expression = quotedName(column);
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
    return QLatin1String("WHERE ") + expression + QLatin1Char(' ') + predicado(operador, value);
}

int lastLineContaining(const QStringList &lines, const QString &marker)
{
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
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(database::FormatSettings::shortDateFormat());
        if (dt.time() != QTime(0, 0))
            text += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace lookup
