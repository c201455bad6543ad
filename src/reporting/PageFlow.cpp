/*
 * Opens and closes the main report's pages: breakArea chains finishPage and startPage, which print
 * footer and header through the run, so setRun must come first.
 */
#include "PageFlow_p.h"

#include "LayoutPass_p.h"
#include "Report.h"
#include "ReportRun_p.h"

namespace reporting {

PageFlow::PageFlow(LayoutPass &pass, Report &report) : m_pass(pass), m_report(report)
{
}

double PageFlow::left() const
{
    return m_report.margins().left();
}

double PageFlow::width() const
{
    return m_report.pageSize().width() - m_report.margins().left() - m_report.margins().right();
}

double PageFlow::footerTop() const
{
    return m_report.pageSize().height() - m_report.margins().bottom() - m_report.pageFooter().height();
}

double PageFlow::bottom() const
{
    // On a 297 mm high page with a 10 mm margin and 15 mm footer, body bands end at 272, the
    // footer itself at 287.
    return m_inFrame ? m_report.pageSize().height() - m_report.margins().bottom() : footerTop();
}

void PageFlow::startPage()
{
    Page page;
    page.size = m_report.pageSize();
    m_pass.model().pages.append(page);
    m_page = int(m_pass.model().pages.size()) - 1;
    if (m_progress)
        reportProgress(*m_progress, ProgressStep::Stage::LayingOut, m_page + 1);
    m_y = m_report.margins().top();
    m_inFrame = true;
    m_pass.printBand(m_report.pageHeader(), *this, *m_run);
    m_inFrame = false;
    // Taken after the header has printed, since atTop and freshHeight measure from its end.
    m_areaTop = m_y;
}

void PageFlow::finishPage()
{
    // Without this flag, a break requested while the footer prints would re-enter finishPage.
    m_inFrame = true;
    m_y = footerTop();
    m_pass.printBand(m_report.pageFooter(), *this, *m_run);
    m_inFrame = false;
}

void PageFlow::breakArea()
{
    if (m_inFrame)
        return; // the page header and footer print on their page, whatever their size
    finishPage();
    startPage();
}

} // namespace reporting
