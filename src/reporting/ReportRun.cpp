/*
 * Walks a report's rows and prints their bands through the LayoutPass, while acting as the flow
 * those bands are placed in. run() prints the title, opens an area and goes through the rows; with
 * groups, printGroup() recurses one level at a time and reaches printDetail() at the innermost.
 * advanceTo(), breakArea() and breakPage() move the shared cursor (m_y, m_column, m_maxY,
 * m_rowBottom). What the cursor means depends on m_role, so the role is set before a band prints.
 */
#include "ReportRun_p.h"

#include "DataSource.h"
#include "LayoutPass_p.h"
#include "Region.h"
#include "Report.h"

#include <algorithm>

namespace reporting {

namespace {

// Descends into regions, but not into sub-reports. out holds plain pointers, so the elements must
// outlive it.
void collectCalcs(const ElementContainer &container, std::vector<const TextElement *> &out)
{
    for (const auto &e : container.elements()) {
        if (e->kind() == Element::Kind::Text) {
            const auto *text = static_cast<const TextElement *>(e.get());
            if (text->source() == TextElement::Source::Calc)
                out.push_back(text);
        } else if (e->kind() == Element::Kind::Region) {
            collectCalcs(static_cast<const Region &>(*e), out);
        }
    }
}

} // namespace

ReportRun::ReportRun(LayoutPass &pass, Report &report, Flow &parent, double offsetX, double width, bool measuring)
    : m_pass(pass), m_report(report), m_parent(parent), m_offsetX(offsetX), m_width(width), m_measuring(measuring)
{
    for (Band *band : {&report.pageHeader(), &report.pageFooter(), &report.title(), &report.columnHeader(),
                       &report.columnFooter(), &report.detail(), &report.summary()})
        collectCalcs(*band, m_calcs);
    for (const auto &group : report.groups()) {
        collectCalcs(group->header(), m_calcs);
        collectCalcs(group->footer(), m_calcs);
    }
}

DataSource *ReportRun::dataSource() const
{
    return m_report.dataSource();
}

int ReportRun::rowCount() const
{
    return m_report.dataSource() ? m_report.dataSource()->recordCount() : 1;
}

void ReportRun::reposition()
{
    if (DataSource *source = m_report.dataSource(); source && source->position() != m_row)
        source->moveTo(m_row);
}

void ReportRun::run(double startY, bool belowContent)
{
    m_y = m_columnTop = m_contentTop = m_maxY = m_rowBottom = startY;
    m_row = 0;
    // An empty source prints nothing, not even title or summary, and endY() stays at startY.
    if (rowCount() == 0)
        return;
    reposition();
    m_pass.resetCalcs(m_calcs, nullptr);
    const size_t groups = m_report.groups().size();
    m_groupKeys.assign(groups, QVariant());
    m_groupSeen.assign(groups, false);

    setRole(Role::Full);
    printBand(m_report.title());
    // A run below other content of its area (its own title included) may move a
    // kept-together group on; one at the head of an empty area gains nothing by it
    // but an empty page.
    const bool titled = m_y > startY + kEpsilon || belowContent;
    m_column = 0;
    m_columnTop = m_maxY = m_rowBottom = m_y;
    openArea();
    m_hasContent = titled;

    for (int row = 0; row < rowCount();) {
        if (groups == 0)
            printDetail(row++);
        else
            row = printGroup(0, row);
    }
    m_row = std::max(0, rowCount() - 1);
    reposition();
    endColumn();
    setRole(Role::Full);
    printBand(m_report.summary());
}

double ReportRun::endY() const
{
    return std::max({m_y, m_maxY, m_rowBottom});
}

void ReportRun::printBand(Band &band, const std::function<QString()> *groupOutline)
{
    m_pass.printBand(band, *this, *this, groupOutline);
}

void ReportRun::printDetail(int row)
{
    m_row = row;
    reposition();
    m_pass.updateCalcs(m_calcs, *this);
    setRole(Role::Column);
    printBand(m_report.detail());
}

bool ReportRun::inGroup(int level, int row)
{
    if (row >= rowCount())
        return false;
    DataSource *source = m_report.dataSource();
    if (!source)
        return true;
    source->moveTo(row);
    // Outer keys count too: with outer keys A, A, B and inner keys x, x, x, the inner group ends
    // before row 2 though its own key has not changed.
    for (int l = 0; l <= level; ++l) {
        if (source->value(m_report.groups()[l]->field()) != m_groupKeys[l])
            return false;
    }
    return true;
}

int ReportRun::printGroup(int level, int row)
{
    Group &group = *m_report.groups()[level];
    const Role bandRole = m_report.traversal() == Report::Traversal::LeftToRight ? Role::Full : Role::Column;
    m_row = row;
    reposition();
    if (DataSource *source = m_report.dataSource())
        m_groupKeys[level] = source->value(group.field());

    // The first group of a level forces no page, nor does one already at the top, where a break
    // would leave an empty page.
    if (group.startsNewPage() && m_groupSeen[level] && !atTop())
        breakPage();
    m_groupSeen[level] = true;
    if (group.keepsTogether() && !atTop()) {
        // A group taller than a fresh area stays where it is: it is measured only
        // that far.
        const double fresh = freshHeight() + kEpsilon;
        const double height = measureGroup(level, row, fresh);
        // Moves on only if the group overflows here yet fits a fresh area: with 60 left and 200
        // fresh, a height of 80 moves, while 50 and 230 stay.
        if (m_y + height > bottom() + kEpsilon && height <= fresh)
            breakArea();
    }

    m_pass.resetCalcs(m_calcs, &group);
    setRole(bandRole);
    printBand(group.header(), &group.outlineCaption());
    // Opened only after its header has printed, so that a break during the header does not make
    // openArea() print it again; closed before the footer for the same kind of reason: a footer
    // that moves on brings no reprinted header.
    m_openGroups.push_back(level);
    int next = row;
    while (inGroup(level, next)) {
        // Only a probe has a finite limit. The test comes before each row, so a probe can still
        // return a height above it, which printGroup() compares again.
        if (endY() > m_measureLimit)
            throw TallerThanLimit();
        if (level + 1 < int(m_report.groups().size()))
            next = printGroup(level + 1, next);
        else
            printDetail(next++);
    }
    m_openGroups.pop_back();
    // inGroup() may have moved the source past the group; the footer prints on the group's last
    // row.
    m_row = next - 1;
    reposition();
    setRole(bandRole);
    printBand(group.footer());
    return next;
}

double ReportRun::measureGroup(int level, int row, double limit)
{
    double height = 0;
    {
        LayoutPass::MeasureScope scope(m_pass);
        MeasureFlow strip(width());
        // The probe skips run(), so its cursor starts at 0 and endY() is the height itself. It
        // needs the outer keys for inGroup(). As it measures, its atTop() is true, so nested
        // groups start no probes of their own.
        ReportRun probe(m_pass, m_report, strip, 0, m_width, true);
        probe.m_groupKeys = m_groupKeys;
        probe.m_groupSeen = m_groupSeen;
        probe.m_role = m_role;
        probe.m_measureLimit = limit;
        try {
            probe.printGroup(level, row);
            height = probe.endY();
        } catch (const TallerThanLimit &) {
            height = std::numeric_limits<double>::infinity();
        }
    }
    m_row = row;
    reposition();
    return height;
}

void ReportRun::setRole(Role role)
{
    if (role == Role::Full && m_role == Role::Column) {
        // A band across the columns goes below everything printed in them.
        m_y = std::max({m_y, m_maxY, m_rowBottom});
        m_column = 0;
    }
    m_role = role;
}

void ReportRun::openArea()
{
    const Role role = m_role;
    // A break asked for by a repeated header would lead back into openArea().
    m_noBreak = true;
    reposition();
    if (m_report.traversal() == Report::Traversal::LeftToRight)
        setRole(Role::Full);
    else
        m_role = Role::Column;
    printBand(m_report.columnHeader());
    for (int level : m_openGroups) {
        Group &group = *m_report.groups()[level];
        if (group.reprintsHeader())
            printBand(group.header());
    }
    m_contentTop = m_y;
    m_rowBottom = m_y;
    m_hasContent = false;
    m_role = role;
    m_noBreak = false;
}

void ReportRun::endColumn()
{
    m_noBreak = true;
    const Role role = m_role;
    if (m_report.traversal() == Report::Traversal::LeftToRight)
        setRole(Role::Full);
    else
        m_role = Role::Column;
    printBand(m_report.columnFooter());
    m_role = role;
    m_noBreak = false;
}

int ReportRun::page() const
{
    return m_parent.page();
}

double ReportRun::left() const
{
    return m_parent.left() + m_offsetX + (m_role == Role::Column ? m_report.columnLeft(m_column) : 0);
}

double ReportRun::width() const
{
    return m_role == Role::Column && m_report.columnWidth() > 0 ? m_report.columnWidth() : m_width;
}

double ReportRun::bottom() const
{
    return m_parent.bottom();
}

bool ReportRun::atTop() const
{
    // A run that cannot move on also reports itself at the top, which keeps printGroup() from
    // breaking or measuring.
    return m_measuring || m_noBreak || !m_hasContent;
}

double ReportRun::freshHeight() const
{
    const bool nextColumnHere = m_report.traversal() == Report::Traversal::TopToBottom
                                && m_column + 1 < m_report.columnCount();
    if (nextColumnHere)
        return bottom() - m_contentTop;
    // Repeated headers are taken to be as tall as the current ones: a parent height of 250 less 12
    // of headers leaves 238.
    return m_parent.freshHeight() - (m_contentTop - m_columnTop);
}

void ReportRun::breakArea()
{
    if (m_measuring || m_noBreak)
        return;
    endColumn();
    const bool nextColumnHere = m_report.traversal() == Report::Traversal::TopToBottom
                                && m_column + 1 < m_report.columnCount();
    if (nextColumnHere) {
        // m_maxY is kept, so a later full-width band clears the deepest column: with columns
        // ending at 200 and 80 it starts at 200.
        ++m_column;
        m_y = m_columnTop;
    } else {
        // All three are compared because the parent may move to another column of the same page.
        const int page = m_parent.page();
        const double left = m_parent.left(), y = m_parent.y();
        m_parent.breakArea();
        if (m_parent.page() == page && m_parent.left() == left && m_parent.y() == y)
            return; // the parent cannot move on (a page header, say): print on where we are
        m_column = 0;
        m_y = m_columnTop = m_maxY = m_rowBottom = m_parent.y();
    }
    openArea();
}

void ReportRun::breakPage()
{
    if (m_measuring || m_noBreak)
        return;
    endColumn();
    const int page = m_parent.page();
    m_parent.breakPage();
    if (m_parent.page() == page)
        return;
    m_column = 0;
    m_y = m_columnTop = m_maxY = m_rowBottom = m_parent.y();
    openArea();
}

void ReportRun::advanceTo(double y)
{
    // Repeated headers and footers (m_noBreak) and bands without height do not make an area count
    // as filled.
    if (!m_noBreak && y > m_y + kEpsilon)
        m_hasContent = true;
    if (m_report.traversal() == Report::Traversal::LeftToRight && m_role == Role::Column) {
        // Cells of a row share m_y until the last column is filled: three cells ending at 40, 55
        // and 45 put the next row at 55.
        m_rowBottom = std::max(m_rowBottom, y);
        if (++m_column >= m_report.columnCount()) {
            m_column = 0;
            m_y = m_rowBottom;
        }
    } else {
        m_y = y;
    }
    m_maxY = std::max(m_maxY, y);
}

} // namespace reporting
