#pragma once

namespace data {
class Connection;
}

namespace session {

// Makes a connection that has just opened a database session of the reference
// schema, on any engine. Meant as an open hook (Connection::addOpenHook).
//   SQLite:      installSqliteFunctions (the session's functions and scratch table).
//   PostgreSQL:  nothing: the functions live in the database, and the scratch rows
//                in settings of the session, which start empty.
// Throws base::Error (of the database kind when the database refuses the set-up).
void prepareSession(data::Connection &connection);

} // namespace session
