/*
 * Sets up one layout and runs it from the first page to the last: the page flow makes the pages,
 * the report run prints its bands into it, and the pass puts what they print into the page model
 * or, given a sink, hands it over.
 */
#include "Layout.h"

#include "LayoutPass_p.h"
#include "PageFlow_p.h"
#include "Report.h"
#include "ReportRun_p.h"

namespace reporting {

namespace {

PageModel layOut(Report &report, const Progress &progress, PageSink *sink)
{
    PageModel model;
    model.title = report.documentTitle();
    model.creator = report.documentCreator();
    LayoutPass pass(model, report.generatedAt().isValid() ? report.generatedAt() : QDateTime::currentDateTime(),
                    report.pageDescription());
    pass.setSink(sink);
    // The pass's constructor has just put its text shapes into the model.
    if (sink)
        sink->setShapes(model.shapes);
    if (report.beforePrint())
        report.beforePrint()();

    PageFlow pages(pass, report);
    ReportRun run(pass, report, pages, 0, pages.width());
    pages.setRun(run);
    pages.setProgress(progress);
    run.reposition();
    pages.startPage();
    run.run(pages.y());
    pages.finishPage();
    pass.finish();
    return model;
}

} // namespace

PageModel layoutReport(Report &report, const Progress &progress)
{
    return layOut(report, progress, nullptr);
}

PageModel layoutReport(Report &report, const Progress &progress, PageSink &sink)
{
    return layOut(report, progress, &sink);
}

} // namespace reporting
