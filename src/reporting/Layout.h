#pragma once

#include "PageModel.h"
#include "Progress.h"

namespace reporting {

class Report;

// Lays the report out into pages. Runs the report's before-print callback, then
// every band's as it prints; reads the data sources from their first row. The same
// report with the same data and generation time gives the same page model. Errors
// of the data sources (base::Error) end the layout and leave no page model.
// The watcher hears of each page as it begins; when it asks to stop, the layout
// throws Cancelled and leaves no page model either.
PageModel layoutReport(Report &report, const Progress &progress = {});

// A page-number text of a page handed over before the page count was known.
struct PageText
{
    int page = 0;          // index of the page
    qsizetype index = 0;   // index into the page's texts
    QString text;
};

// Takes the pages of a layout as they are finished, for an output that writes them
// while layout goes on (PdfStream). Called on the thread that lays the report out.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // The page will not change any more but for its page numbers ("page N of M"):
    // the texts at the indices of numbered are there, empty, and come with pageNumbers.
    virtual void page(int index, Page page, const QList<qsizetype> &numbered) = 0;
    // Once the last page is laid out: the page-number texts of every page, in order.
    virtual void pageNumbers(const QVector<PageText> &texts) = 0;
};

// The same layout, each page handed to the sink once nothing more is drawn on it and
// left out of the model returned, which keeps the pages' sizes (its pages are empty),
// the outline and the document's properties. A page is handed over once the band
// that began it, with everything inside it, has printed.
PageModel layoutReport(Report &report, const Progress &progress, PageSink &sink);

} // namespace reporting
