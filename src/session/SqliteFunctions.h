#pragma once

namespace data {
class Connection;
}

namespace session {

// Makes an open SQLite connection a database session of the reference schema:
// registers the database functions (session objects, server clock, the report's
// package functions) and creates the session's own scratch table clausula_in.
// Meant as an open hook (Connection::addOpenHook), since SQLite functions and
// TEMP tables belong to one connection and vanish when it closes. Does nothing on
// other engines, whose functions live in the database. Throws base::Error when the
// functions cannot be registered. What each function computes: schema/README.md.
void installSqliteFunctions(data::Connection &connection);
// The same, but the report's functions always run their statements, never the quick
// readings that give the same result in fewer steps: the reference the quick
// readings are checked against.
void installSqliteReferenceFunctions(data::Connection &connection);

} // namespace session
