#pragma once

namespace data {
class Connection;
}

namespace schema {

class DemoRandom;
struct DemoPlantOptions;
struct DemoPlantSummary;

// Writes the drawn rows of one slaughter day against the catalog: chambers and
// their addresses, cattle owners and farms, purchase orders and lots, animals with
// their documents and anomalies, chamber openings. Counts go to summary.
void writeDemoDay(data::Connection &connection, const DemoPlantOptions &options, DemoRandom &random,
                  DemoPlantSummary &summary);

} // namespace schema
