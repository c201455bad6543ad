#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace data {
class Connection;
}

namespace schema {

struct DemoPlantOptions
{
    int animals = 400;
    quint64 seed = 1;
    QDate date;           // the slaughter day
    QString rolePassword; // enables VORAN_USER on SQLite; only its hash is written
};

// What one run wrote.
struct DemoPlantSummary
{
    QDate date;
    quint64 seed = 0;
    int companies = 0, perHalfCompanies = 0, lines = 0;
    int chambers = 0, quarantineChambers = 0, addresses = 0;
    int owners = 0, farms = 0, orders = 0, lots = 0;
    int animals = 0, traced = 0, anomalies = 0;
    int openings = 0, openChambers = 0; // chamber openings of the slaughter day, still open

    // One paragraph in the user's language, naming where the plant was written.
    QString text(const QString &where) const;
};

// A deterministic, realistic plant day: the same options write the same rows.
// Works on any engine, through the dialect.
class DemoPlant
{
public:
    static constexpr int kMaxAnimals = 200000;

    explicit DemoPlant(DemoPlantOptions options);

    // Creates the reference schema in the connection's empty database and writes the
    // rows, all in one transaction (rolled back on failure). With replace, a reference
    // schema the database holds is dropped first in the same transaction (PostgreSQL).
    // Throws base::Error: of the general kind when the options are unusable, of the
    // database kind when the database refuses a statement or a row.
    DemoPlantSummary write(data::Connection &connection, bool replace = false);

private:
    DemoPlantOptions m_options;
};

} // namespace schema
