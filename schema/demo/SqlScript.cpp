/*
 * Cuts a script into statements in one pass: splitSqlScript jumps over each quoted text, comment
 * or dollar-quoted body as a whole, so a semicolon it stops at ends a statement. dollarTagAt
 * recognises a body's opening tag, and hasCode decides whether a piece is worth keeping. An
 * unclosed quote, comment or body runs to the end of the script and stays in the last piece.
 */
#include "SqlScript.h"

namespace schema {

namespace {

// The dollar-quote tag opening at i ("$$" or "$name$"), or an empty string.
QString dollarTagAt(const QString &s, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
        ++j;
    // A tag name may not start with a digit: $1$ is no tag, while $$ and $f1$ are.
    if (j < s.size() && s[j] == QLatin1Char('$') && (j == i + 1 || !s[i + 1].isDigit()))
        return s.mid(i, j - i + 1);
    return QString();
}

bool hasCode(const QString &piece)
{
    // True when something other than blanks and comments remains.
    qsizetype i = 0;
    const qsizetype n = piece.size();
    while (i < n) {
        if (piece[i].isSpace()) {
            ++i;
        } else if (piece.mid(i, 2) == QLatin1String("--")) {
            while (i < n && piece[i] != QLatin1Char('\n'))
                ++i;
        } else if (piece.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = piece.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    const qsizetype n = script.size();
    qsizetype start = 0;
    qsizetype i = 0;
    auto flush = [&](qsizetype end) {
        const QString piece = script.mid(start, end - start).trimmed();
        if (hasCode(piece))
            statements << piece;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote stays inside; the scan simply resumes after it.
            const qsizetype end = script.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$')) {
            const QString tag = dollarTagAt(script, i);
            if (tag.isEmpty()) {
                ++i;
            } else {
                // The same tag must close the body, so a $$ inside $f$...$f$ is passed over.
                const qsizetype end = script.indexOf(tag, i + tag.size());
                i = end < 0 ? n : end + tag.size();
            }
        } else if (c == QLatin1Char(';')) {
            flush(i);
            // The semicolon belongs to neither piece: in a;b the flush at 1 takes a, and start
            // moves to 2.
            start = ++i;
        } else {
            ++i;
        }
    }
    // The last statement may end without a semicolon.
    flush(n);
    return statements;
}

} // namespace schema
