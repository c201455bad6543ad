/*
 * Finds named parameters in the code pieces of a statement, swaps each for an engine placeholder
 * while collecting converted values in the same order, and passes the finished text to translate.
 * The scanning and splicing are shared, while virtual methods supply what differs between engines.
 */
#include "StatementText.h"

#include "FieldType.h"
#include "SqlText_p.h"
#include "UntypedText.h"

namespace data {

QVector<NamedParameter> StatementText::namedParameters(const QString &sql)
{
    QVector<NamedParameter> refs;
    auto isIdentStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    forEachSqlPiece(sql, [&](SqlPiece kind, qsizetype start, qsizetype end) {
        if (kind != SqlPiece::Code)
            return;
        qsizetype i = start;
        while (i < end) {
            if (sql[i] != QLatin1Char(':')) {
                ++i;
                continue;
            }
            if (i + 1 < end && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
                continue;
            }
            // The look-back matters for ":::x": the first two colons are skipped as a pair, and
            // the third is then refused as a parameter start.
            if (i + 1 < end && isIdentStart(sql[i + 1]) && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
                qsizetype j = i + 1;
                while (j < end && isIdent(sql[j]))
                    ++j;
                // For "id = :cod" this records start 5, length 4 with the colon, and name "COD".
                refs.append({i, j - i, sql.mid(i + 1, j - i - 1).toUpper()});
                i = j;
                continue;
            }
            ++i;
        }
    });
    return refs;
}

BoundStatement StatementText::bind(const QString &text, const QVector<std::pair<QString, QVariant>> &params) const
{
    BoundStatement out;
    QString sql;
    qsizetype last = 0;
    for (const NamedParameter &r : namedParameters(text)) {
        QVariant value;
        for (const auto &p : params) {
            // The comparison is exact, so params must carry upper-cased names; the first match
            // wins.
            if (p.first == r.name) {
                value = p.second;
                break;
            }
        }
        sql += QStringView(text).mid(last, r.start - last);
        QString mark = placeholder(value);
        if (mark.contains(QLatin1Char('?'))) {
            // The value is appended before positional is called, so the list's size is already its
            // number, counted from 1.
            out.values.append(toDriver(value));
            mark.replace(QLatin1Char('?'), positional(int(out.values.size())));
        }
        sql += mark;
        last = r.start + r.length;
    }
    sql += QStringView(text).mid(last);
    out.sql = translate(sql);
    return out;
}

QString StatementText::literal(const QVariant &v) const
{
    if (v.isNull() && !isUntypedText(v))
        return QStringLiteral("NULL");
    // Integers and booleans are settled before typedLiteral, which therefore needs no case for
    // them.
    if (holdsInteger(v))
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return typedLiteral(v);
}

} // namespace data
