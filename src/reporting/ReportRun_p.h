#pragma once

#include "Flow_p.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <limits>
#include <vector>

namespace reporting {

class Band;
class DataSource;
class LayoutPass;
class Report;
class TextElement;

// One run of a report or child report over its rows: it prints the bands in order
// and is the flow its own bands print into, keeping track of columns. A child run
// sits inside a band of its parent's flow and asks that flow for the next page when
// its last column is full.
class ReportRun : public Flow
{
public:
    // offsetX: the run's left edge relative to the parent flow's left edge.
    ReportRun(LayoutPass &pass, Report &report, Flow &parent, double offsetX, double width,
              bool measuring = false);

    // Prints the report from startY on the parent's current page. belowContent: the
    // parent's area already holds something above startY, so moving a kept-together
    // group on to the next area would not leave that area empty.
    void run(double startY, bool belowContent = false);
    double endY() const; // the lowest point reached on the current page

    DataSource *dataSource() const;
    // Stands the data source on the row being printed again (a callback or a page
    // header may have moved it).
    void reposition();
    const std::vector<const TextElement *> &calcs() const { return m_calcs; }

    int page() const override;
    double left() const override;
    double width() const override;
    double y() const override { return m_y; }
    double bottom() const override;
    bool atTop() const override;
    double freshHeight() const override;
    void breakArea() override;
    void breakPage() override;
    void advanceTo(double y) override;

private:
    enum class Role { Full, Column };
    void setRole(Role role);
    void printBand(Band &band, const std::function<QString()> *groupOutline = nullptr);
    void printDetail(int row);
    int printGroup(int level, int row);
    bool inGroup(int level, int row);
    // The height of a group printed from row, or infinity once it is taller than limit.
    double measureGroup(int level, int row, double limit);
    void openArea();
    void endColumn();
    int rowCount() const;

    LayoutPass &m_pass;
    Report &m_report;
    Flow &m_parent;
    double m_offsetX, m_width;
    bool m_measuring;
    // A probe measuring a kept-together group stops once the group is taller than
    // this: how much taller makes no difference to where the group goes.
    double m_measureLimit = std::numeric_limits<double>::infinity();
    struct TallerThanLimit
    {
    };
    std::vector<const TextElement *> m_calcs;

    int m_rows = 0, m_row = 0;
    Role m_role = Role::Full;
    int m_column = 0;
    double m_y = 0, m_columnTop = 0, m_contentTop = 0, m_maxY = 0;
    double m_rowBottom = 0; // left-to-right: bottom of the row being filled
    bool m_noBreak = false; // printing column headers or footers: they never move on
    bool m_hasContent = false; // something besides repeated headers in this column
    std::vector<int> m_openGroups;
    std::vector<QVariant> m_groupKeys;
    std::vector<bool> m_groupSeen;
};

} // namespace reporting
