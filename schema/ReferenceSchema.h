#pragma once

#include "data/Dialect.h"

#include <QString>
#include <QStringList>

namespace data {
class Connection;
}

namespace schema {

// The names the host's database gives its objects, as the module's statements write
// them: the schemas, the schema of the server's own functions, the module's role, the
// prefix of the packages of database functions and the function that enables the role
// where the engine has no roles. Every connection to such a
// database takes them (Connection::setHostNames).
const data::HostNames &hostNames();

// Creates every table, view and fixed row of the reference database on the
// connection's engine, opening the connection when it is closed. All or nothing:
// the scripts run in one transaction, and a failure rolls it back and throws
// data::DatabaseError naming the script. A database that already holds the
// schema is refused by the database itself (the tables exist).
void createReferenceSchema(data::Connection &connection);

// The resource paths of the engine's scripts, in the order they run (empty when
// the engine has none yet).
QStringList referenceSchemaScripts(data::Engine engine);

// Runs the engine's scripts on the open connection, inside the caller's transaction
// (createReferenceSchema wraps them in one of its own). Throws data::DatabaseError
// naming the script.
void runReferenceSchemaScripts(data::Connection &connection);

// True when the connection's database already holds the reference schema.
bool holdsReferenceSchema(data::Connection &connection);

// Why the connection's open database is not one of the host's, in the user's words
// with the database's name (an empty file, a database without the host's tables);
// empty when it holds the reference schema or when that cannot be told.
QString notAHostDatabase(data::Connection &connection);

// Drops the reference schema's objects from a PostgreSQL database, inside the
// caller's transaction; the role VORAN_USER belongs to the whole server and stays.
// Throws data::DatabaseError; data::Error on other engines, whose databases are
// files replaced whole.
void dropReferenceSchema(data::Connection &connection);

// Registers a database role, or gives it a new password: only a salted SHA-256
// hash is stored. An empty salt draws a random one; the demo generator passes its
// own so that the same seed gives the same database.
void setRolePassword(data::Connection &connection, const QString &role, const QString &password,
                     const QString &salt = QString());

// The hash stored for a role: lower-case hex SHA-256 of the UTF-8 text salt+password.
QString rolePasswordHash(const QString &salt, const QString &password);

} // namespace schema
