#pragma once

#include "data/Dialect.h"

#include <QString>
#include <QStringList>

namespace data {
class Connection;
}

namespace schema {

// Creates every table, view and fixed row of the reference database on the
// connection's engine, opening the connection when it is closed. All or nothing:
// the scripts run in one transaction, and a failure rolls it back and throws
// base::Error of the database kind naming the script. A database that already holds the
// schema is refused by the database itself (the tables exist).
void createReferenceSchema(data::Connection &connection);

// The resource paths of the engine's scripts, in the order they run (empty when
// the engine has none yet).
QStringList referenceSchemaScripts(data::Engine engine);

// Runs the engine's scripts on the open connection, inside the caller's transaction
// (createReferenceSchema wraps them in one of its own). Throws base::Error (database kind)
// naming the script.
void runReferenceSchemaScripts(data::Connection &connection);

// Drops the reference schema's objects from a PostgreSQL database, inside the
// caller's transaction; the role VORAN_USER belongs to the whole server and stays.
// Throws base::Error (database kind); base::Error on other engines, whose databases are
// files replaced whole.
void dropReferenceSchema(data::Connection &connection);

// Undoes the transaction a failed step left open; a session lost meanwhile has
// nothing left to undo.
void rollBack(data::Connection &connection) noexcept;

// Registers a database role, or gives it a new password: only a salted SHA-256
// hash is stored. An empty salt draws a random one; the demo generator passes its
// own so that the same seed gives the same database.
void setRolePassword(data::Connection &connection, const QString &role, const QString &password,
                     const QString &salt = QString());

} // namespace schema
