#pragma once

namespace data {
class Connection;
}

namespace schema {

// Makes a connection that has just opened a database session of the reference
// schema, on any engine. Meant as an open hook (Connection::addOpenHook).
//   SQLite:      installSqliteFunctions (the session's functions and scratch table).
//   PostgreSQL:  nothing: the functions live in the database, and the scratch rows
//                in settings of the session, which start empty.
// Throws data::Error / data::DatabaseError.
void prepareSession(data::Connection &connection);

} // namespace schema
