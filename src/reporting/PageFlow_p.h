#pragma once

#include "Flow_p.h"
#include "Progress.h"

namespace reporting {

class LayoutPass;
class Report;
class ReportRun;

// The pages of the main report: each opens with the page header and closes with the
// page footer at the foot of the paper; the space between is the main run's.
class PageFlow : public Flow
{
public:
    PageFlow(LayoutPass &pass, Report &report);

    void setRun(ReportRun &run) { m_run = &run; }
    // Told as each page begins; not owned.
    void setProgress(const Progress &progress) { m_progress = &progress; }
    void startPage();
    void finishPage();

    int page() const override { return m_page; }
    double left() const override;
    double width() const override;
    double y() const override { return m_y; }
    double bottom() const override;
    bool atTop() const override { return m_inFrame || m_y <= m_areaTop + kEpsilon; }
    double freshHeight() const override { return footerTop() - m_areaTop; }
    void breakArea() override;
    void breakPage() override { breakArea(); }
    void advanceTo(double y) override { m_y = y; }

private:
    double footerTop() const;

    LayoutPass &m_pass;
    Report &m_report;
    ReportRun *m_run = nullptr;
    const Progress *m_progress = nullptr;
    int m_page = -1;
    double m_y = 0, m_areaTop = 0;
    bool m_inFrame = false; // printing the page header or footer
};

} // namespace reporting
