#pragma once

#include "Dialect.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

namespace data {

std::unique_ptr<Dialect> createSqliteDialect(const HostNames &names);
std::unique_ptr<Dialect> createPostgresDialect(const HostNames &names);

std::unique_ptr<StatementText> createSqliteText(const HostNames &names);
std::unique_ptr<StatementText> createPostgresText(const HostNames &names);

// A value bound on PostgreSQL, in the server's text form; isNull tells a null value
// (a null text too, as it is for SQLite).
QByteArray postgresParameterText(const QVariant &v, bool &isNull);

} // namespace data
