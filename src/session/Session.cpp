/*
 * Hands the connection to installSqliteFunctions, which itself skips engines other than SQLite.
 */
#include "Session.h"

#include "SqliteFunctions.h"
#include "data/Connection.h"

namespace session {

void prepareSession(data::Connection &connection)
{
    installSqliteFunctions(connection);
}

} // namespace session
