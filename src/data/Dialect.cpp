#include "Dialect.h"

#include "Dialects_p.h"

namespace data {

std::unique_ptr<Dialect> Dialect::create(Engine engine, const HostNames &names)
{
    if (engine == Engine::PostgreSQL)
        return createPostgresDialect(names);
    return createSqliteDialect(names);
}

} // namespace data
