#pragma once

#include "data/Dialect.h"

#include <QString>

namespace data {
class Connection;
}

namespace session {

// The names the host's database gives its objects, as the module's statements write
// them: the schemas, the schema of the server's own functions, the module's role, the
// prefix of the packages of database functions and the function that enables the role
// where the engine has no roles. Every connection to such a
// database takes them (Connection::setHostNames).
const data::HostNames &hostNames();

// True when the connection's database already holds the reference schema.
bool holdsReferenceSchema(data::Connection &connection);

// Why the connection's open database is not one of the host's, in the user's words
// with the database's name (an empty file, a database without the host's tables);
// empty when it holds the reference schema or when that cannot be told.
QString notAHostDatabase(data::Connection &connection);

// The hash stored for a role: lower-case hex SHA-256 of the UTF-8 text salt+password.
QString rolePasswordHash(const QString &salt, const QString &password);

} // namespace session
