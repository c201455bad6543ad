#pragma once

#include "Dialect.h"

#include <memory>

namespace data {

std::unique_ptr<Dialect> createSqliteDialect(const HostNames &names);
std::unique_ptr<Dialect> createPostgresDialect(const HostNames &names);

} // namespace data
