/*
 * Passes the connection on without looking at its engine here.
 */
#include "Session.h"

#include "SqliteFunctions.h"
#include "data/Connection.h"

namespace schema {

void prepareSession(data::Connection &connection)
{
    installSqliteFunctions(connection);
}

} // namespace schema
