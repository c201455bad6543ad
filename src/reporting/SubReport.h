#pragma once

#include "Element.h"

#include <memory>

namespace reporting {

class Report;

// A child report printed inside a band from the element's top-left corner, as wide
// as the element, growing the band and running on across columns and pages as far
// as its rows need. Its data source is read afresh (from its first row) each time
// the sub-report starts. A sub-report with no rows prints nothing.
class SubReport : public Element
{
public:
    explicit SubReport(const QRectF &rect);
    ~SubReport() override;

    Report &report() { return *m_report; }
    const Report &report() const { return *m_report; }

    // Starts on the next page (or column) when it does not fit in the space left
    // but would fit in a fresh one.
    bool keepsTogether() const { return m_keepTogether; }
    void setKeepsTogether(bool on) { m_keepTogether = on; }

private:
    std::unique_ptr<Report> m_report;
    bool m_keepTogether = false;
};

} // namespace reporting
