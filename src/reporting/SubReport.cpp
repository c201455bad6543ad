/*
 * Creates and destroys the owned child report here, where Report is complete.
 */
#include "SubReport.h"

#include "Report.h"

namespace reporting {

SubReport::SubReport(const QRectF &rect)
    : Element(Kind::SubReport, rect), m_report(std::make_unique<Report>())
{
}

SubReport::~SubReport() = default;

} // namespace reporting
