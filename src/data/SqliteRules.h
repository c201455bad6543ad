#pragma once

class QSqlDatabase;

namespace data {

// Makes an open SQLite connection follow the rules the module's statements are
// written for, those of the plant's server and of PostgreSQL: UPPER and LOWER change
// every letter (not only A to Z), LIKE tells upper from lower case, and a name
// between double quotes is always a column, never a text literal (so a misspelt or
// empty column name is an error, as on the other engines).
// Throws DatabaseError when the engine refuses a setting.
void applySqliteRules(const QSqlDatabase &db);

} // namespace data
