#pragma once

#include "DemoPlant.h"

#include <QString>

namespace schema {

// Writes the demo plant into a new SQLite file at path. An existing file is
// refused unless replace is set; even then it is replaced only once the new
// database is complete (written beside it under a temporary name, then renamed
// over it), so a failure leaves whatever was there untouched and no partial file.
// Throws data::Error with a Portuguese message naming the path.
DemoPlantSummary createDemoDatabase(const QString &path, const DemoPlantOptions &options, bool replace);

} // namespace schema
