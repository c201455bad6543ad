#pragma once

#include "CommandLine.h"
#include "base/Error.h"
#include "reports/r08/R08Parametros.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace data {
class Connection;
}
namespace r08 {
class R08Command;
}

// What "r08 report" and "r08 serve" read the same way: the database to connect to
// and the report's filters. Both commands take these options with the same names,
// values and messages, so a board's download asks for exactly what the command
// line would.
struct ConnectionOptions
{
    QString database;
    QString connectionFile;
    std::optional<int> company;
};

struct ReportFilters
{
    std::optional<int> line;
    QDate date; // null: today
    QStringList destinations, lots, chambers;
    bool conformePara = true;
    bool quarantine = false;
};

void addConnectionOptions(cli::CommandLine &line);
// Throws cli::UsageError unless exactly one of --db and --connection-file is given.
ConnectionOptions parseConnectionOptions(const cli::CommandLine &line);

// --line, --date, --destination, --lot, --chamber, --no-conforme-para,
// --include-quarantine.
void addFilterOptions(cli::CommandLine &line);
// Throws cli::UsageError for a value that is not a whole number or a date.
ReportFilters parseFilters(const cli::CommandLine &line);

// Sets the connection up as the host does, from the NAME=VALUE lines of a connection
// file or from a database path alone, with the company given. Throws base::Error when
// the file cannot be read.
void configureConnection(data::Connection &connection, const ConnectionOptions &o);

// A company named on the command line must be one the user may work with: the line
// list would otherwise fall back on another company's lines. Throws base::Error.
void checkCompany(data::Connection &connection, int company);

// A line the session's user may not report on.
class UnknownLine : public base::Error
{
public:
    using base::Error::Error;
};

// Opens the command's line list and stands on the filters' line (without one, the
// company's first); returns the command's inputs for that line, the filters' date
// (today without one) and the filters. Throws UnknownLine for a line not in the list.
r08::R08Parametros prepareCommand(r08::R08Command &command, const ReportFilters &filters);
