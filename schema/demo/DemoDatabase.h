#pragma once

#include "DemoPlant.h"

#include <QString>

namespace data {
class Connection;
}

namespace schema {

// Writes the demo plant into a new SQLite file at path. An existing file is
// refused unless replace is set; even then it is replaced only once the new
// database is complete (written beside it under a temporary name, then renamed
// over it), so a failure leaves whatever was there untouched and no partial file.
// Throws base::Error with a Portuguese message naming the path.
DemoPlantSummary createDemoDatabase(const QString &path, const DemoPlantOptions &options, bool replace);

// Writes the demo plant into the database of a PostgreSQL connection (parameters
// set, open or not). A database that already holds the reference schema is refused
// unless replace is set; even then the old objects are dropped in the transaction
// that writes the new ones, so a failure leaves the database as it was. Throws
// base::Error with a Portuguese message (of the database kind with the server's text).
DemoPlantSummary createDemoDatabase(data::Connection &connection, const DemoPlantOptions &options, bool replace);

} // namespace schema
