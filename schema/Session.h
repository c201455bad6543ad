#pragma once

namespace data {
class Connection;
}

namespace schema {

// Makes a connection that has just opened a database session of the reference
// schema, on any engine. Meant as an open hook (Connection::addOpenHook).
//   SQLite:      installSqliteFunctions (the session's functions and scratch table).
//   PostgreSQL:  the functions live in the database; the scratch rows that an ended
//                session with the same backend process left are cleared, when the
//                database offers voran.limpa_clausula_in_sessao().
// Throws data::Error / data::DatabaseError.
void prepareSession(data::Connection &connection);

} // namespace schema
