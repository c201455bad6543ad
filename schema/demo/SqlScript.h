#pragma once

#include <QString>
#include <QStringList>

namespace schema {

// Splits a script of SQL statements at the semicolons that end them. Semicolons
// inside quoted texts and identifiers, comments and dollar-quoted bodies
// ($$...$$, $tag$...$tag$) do not split. Comment-only pieces are dropped.
QStringList splitSqlScript(const QString &script);

} // namespace schema
