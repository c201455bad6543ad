#include "Session.h"

#include "SqliteFunctions.h"
#include "data/Connection.h"
#include "data/Query.h"

namespace schema {

void prepareSession(data::Connection &connection)
{
    if (connection.engine() == data::Engine::SQLite) {
        installSqliteFunctions(connection);
        return;
    }
    // A database without the reference schema (a fresh one, or a host database that
    // keeps its scratch rows apart in its own way) has nothing to clear.
    data::Query q(connection);
    q.setSql(QStringLiteral("DO $$ BEGIN"
                            " IF to_regprocedure('voran.limpa_clausula_in_sessao()') IS NOT NULL THEN"
                            " PERFORM voran.limpa_clausula_in_sessao();"
                            " END IF; END $$"));
    q.execute();
}

} // namespace schema
