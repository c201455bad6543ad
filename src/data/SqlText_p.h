#pragma once

#include <QString>

namespace data {

// What a stretch of statement text is, for the passes that must look only at the
// statement's own words (parameter markers, host names) and never inside what the
// user typed into a literal, a quoted name or a comment.
enum class SqlPiece { Code, Literal, QuotedName, Comment };

// Calls f(kind, start, end) for consecutive pieces that cover the whole text.
// Literals and quoted names run to their closing quote (a doubled quote stays inside);
// "--" comments run to the line end, "/* */" comments to their close.
template <typename F>
void forEachSqlPiece(const QString &sql, F f)
{
    const qsizetype n = sql.size();
    qsizetype code = 0, i = 0;
    while (i < n) {
        const QChar c = sql[i];
        SqlPiece kind = SqlPiece::Code;
        qsizetype end = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            end = qMin(j + 1, n);
            kind = c == QLatin1Char('\'') ? SqlPiece::Literal : SqlPiece::QuotedName;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype nl = sql.indexOf(QLatin1Char('\n'), i);
            end = nl < 0 ? n : nl;
            kind = SqlPiece::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            end = close < 0 ? n : close + 2;
            kind = SqlPiece::Comment;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        if (i > code)
            f(SqlPiece::Code, code, i);
        f(kind, i, end);
        i = code = end;
    }
    if (n > code)
        f(SqlPiece::Code, code, n);
}

} // namespace data
