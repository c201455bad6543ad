#pragma once

#include "PageModel.h"

namespace reporting {

class Report;

// Lays the report out into pages. Runs the report's before-print callback, then
// every band's as it prints; reads the data sources from their first row. The same
// report with the same data and generation time gives the same page model. Errors
// of the data sources (data::Error) end the layout and leave no page model.
PageModel layoutReport(Report &report);

} // namespace reporting
