#pragma once

#include <QString>
#include <QStringList>

namespace data {

// The names of the host's database that statements are written with, handed to a
// connection by whoever knows that database. Names compare without regard to case.
struct HostNames
{
    // The schemas that qualify table names (schema.table). On an engine without
    // schemas (a database in one file) the qualifier is dropped.
    QStringList schemas;
    // The schema that holds the server's own functions standing in for the host
    // server's words (the clock, the comma-joining aggregate, the role switch).
    QString functionSchema;
    // The module's database role, enabled at the start of every session.
    QString role;
    // What begins the name of a package of database functions: a call
    // schema.<package>.function( is a package function.
    QString packagePrefix;
    // The function (of functionSchema) that enables a role with its password, on an
    // engine that has no roles of its own: function(role, password).
    QString roleFunction;
    // The name the host gives the connection parameter that names the database,
    // quoted to a user who left it empty.
    QString databaseKey;
};

} // namespace data
