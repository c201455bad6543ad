/*
 * Derives the printed page size from the portrait paper, stores the column geometry and appends
 * groups.
 */
#include "Report.h"

namespace reporting {

Report::Report() = default;
Report::~Report() = default;

QSizeF Report::pageSize() const
{
    const double shorter = qMin(m_paper.width(), m_paper.height());
    const double longer = qMax(m_paper.width(), m_paper.height());
    return m_orientation == Orientation::Landscape ? QSizeF(longer, shorter) : QSizeF(shorter, longer);
}

void Report::setColumns(int count, double width, double firstLeft, double pitch)
{
    m_columnCount = qMax(1, count);
    m_columnWidth = width;
    // Without a positive pitch the columns stand edge to edge: width 60 from firstLeft 0 gives
    // lefts 0, 60, 120.
    m_firstLeft = firstLeft;
    m_pitch = pitch > 0 ? pitch : width;
}

Group &Report::addGroup(const QString &field)
{
    m_groups.push_back(std::make_unique<Group>(field));
    return *m_groups.back();
}

} // namespace reporting
