#pragma once

#include "PageModel.h"
#include "Progress.h"

namespace reporting {

class Report;

// Lays the report out into pages. Runs the report's before-print callback, then
// every band's as it prints; reads the data sources from their first row. The same
// report with the same data and generation time gives the same page model. Errors
// of the data sources (data::Error) end the layout and leave no page model.
// The watcher hears of each page as it begins; when it asks to stop, the layout
// throws Cancelled and leaves no page model either.
PageModel layoutReport(Report &report, const Progress &progress = {});

} // namespace reporting
