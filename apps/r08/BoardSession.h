#pragma once

#include "ReportInputs.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace session {
class TGlobal_Library;
}

// One database session of the board: its own connection, set up as "r08 report" sets
// up its own, and the report command run on it. A session belongs to the worker
// thread that made it and is used only there (the connection may not change threads);
// the server hands it filters by value and gets back plain values.
//
// Every method throws base::Error: of the database kind when the database cannot be
// reached or refuses a statement, of the general kind for what the user asked wrong
// (a line not in the list), of the output kind when an output cannot be written.
class BoardSession
{
public:
    explicit BoardSession(const ConnectionOptions &options);
    ~BoardSession();

    // The company's production lines: [{"id", "descricao"}], the default first.
    QJsonArray lines();

    // The board's figures: the chamber map's tiles of the filters' line and date,
    // from the map's own data set, with the texts the map prints.
    QJsonObject figures(const ReportFilters &filters);

    // A download, built by the same steps as "r08 report" for the same options.
    enum class Output { Pdf, Workbook, Csv, MapPicture };
    struct File
    {
        QByteArray data; // empty: the day has no mapping
    };
    File output(const ReportFilters &filters, Output kind, bool withMap, int dpi);

    // A statement on the database, for the health address.
    void ping();

private:
    void open();

    ConnectionOptions m_options;
    std::unique_ptr<session::TGlobal_Library> m_library;
};
