#pragma once

#include "HostNames.h"
#include "SqlText_p.h"

#include <QRegularExpression>
#include <QString>

namespace data {

// The host's names and server words in statement text, as the dialects rewrite them.
class HostNameRewriter
{
public:
    explicit HostNameRewriter(const HostNames &names);

    // schema.package.function calls, written as the engine's package__function
    // (with or without an argument list), keeping the schema or dropping it.
    QString packageCalls(const QString &sql, bool keepSchema) const;
    // "schema." qualifiers of the host's schemas removed.
    QString withoutSchemas(const QString &sql) const;
    // The server's words that the engines spell differently: the clock, the
    // session's user and the comma-joining aggregate.
    QString serverWords(const QString &sql, const QString &sysdate, const QString &user,
                        const QString &concat) const;

private:
    QRegularExpression m_packageCall, m_schema;
};

// Applies code to the statement text outside quoted literals, quoted names and
// comments, leaving those as they stand: a word the user typed into a literal is
// never taken for a name to translate.
template <typename Code>
QString rewriteOutsideLiterals(const QString &sql, Code code)
{
    QString out;
    out.reserve(sql.size() + 16);
    forEachSqlPiece(sql, [&](SqlPiece kind, qsizetype start, qsizetype end) {
        const QString piece = sql.mid(start, end - start);
        out += kind == SqlPiece::Code ? code(piece) : piece;
    });
    return out;
}

// A text between single quotes, every single quote in it doubled.
QString quotedText(const QString &text);

} // namespace data
