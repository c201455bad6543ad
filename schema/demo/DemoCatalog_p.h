#pragma once

#include <QList>
#include <QRgb>
#include <QString>

namespace data {
class Connection;
}

namespace schema {

// The fixed part of the demo plant: companies, production lines, destinations,
// declassification reasons, typifications and control points. The same whatever
// the seed and size; DemoPlant draws the day's animals against it.
namespace DemoCatalog {

struct Company
{
    int code;
    QString name, tradeName, city, state, sif;
    bool perHalf;        // UTILIZA_DESCLASSIFICACAO_BANDA
    bool emissionDate;   // DATA_EMISSAO_RELATORIO
    bool hasParameters;  // a PARAMETROS row at all
    int logo;            // 0 none, 1 with the graphic header, 2 plain bitmap
    QRgb band, mark;
};

struct Line
{
    int id, company;
    QString description, process;
    bool active;
    QString sif, site;
    int share; // per cent of the day's animals
};

struct Destination
{
    int id;
    QString code, description, type;
    int priority;
    double phLimit; // 0: no limit
    bool active;
    int lotWeight;  // how often lots are bought for it
};

struct Reason
{
    QString code;
    int number;
    QString description;
};

struct Typification
{
    int id;
    QString code, description;
    bool rendering;
    QString reason;
    int weight;
};

struct ControlPoint
{
    QString code, description;
    int order;
};

const QList<Company> &companies();
const QList<Line> &lines();
const QList<Destination> &destinations();
const QList<Reason> &reasons();
const QList<Typification> &typifications();
const QList<ControlPoint> &controlPoints();

// Anomaly numbers by where they are found.
const QList<int> &anomaliesBeforeChamber();
const QList<int> &anomaliesInChamber();
const QList<int> &anomaliesAtDispatch();
const QList<int> &quarantineAnomalies(); // found before the chamber, send the carcass to quarantine

inline constexpr int kPhReason = 6;
inline constexpr int kUntracedReason = 13;
inline constexpr int kDeclassifiedDocumentReason = 14;

QString reasonCode(int number);

// Names for the day's cattle owners and farms.
const QList<QString> &firstNames();
const QList<QString> &surnames();
const QList<QString> &farmNames();
struct Place
{
    QString town, state;
};
const QList<Place> &places();

// Writes the fixed rows (companies with their logos and report settings, lines,
// destinations, reasons, typifications, control points).
void write(data::Connection &connection);

} // namespace DemoCatalog

} // namespace schema
