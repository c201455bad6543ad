#pragma once

#include "Band.h"
#include "Group.h"
#include "Region.h"
#include "SubReport.h"

#include <QDateTime>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace reporting {

class DataSource;

// A banded report, or the child report of a SubReport. Lengths are millimetres.
//
// The report prints its title band, then for every row of its data source the
// group headers that start there, the detail band and the group footers that end
// there, and finally its summary band. Bands print in columns (see setColumns);
// title and summary span the columns. The main report frames every page with the
// page header and footer; a child report ignores page settings and page bands.
//
// Before-print callbacks may change elements, band visibility and data source
// filters; the layout reads everything as it stands when it prints. The report's
// runs before anything of it prints (for a child: each time the sub-report starts),
// a band's before each print of the band. To find out whether a group or sub-report
// that keeps together fits, the engine lays it out once more beforehand, so a
// callback may run more than once for the same row: it should depend only on the
// data, not on how often it ran.
class Report
{
public:
    enum class Orientation { Portrait, Landscape };
    enum class Traversal {
        TopToBottom, // fill a column down to the bottom, then the next column
        LeftToRight, // one row in every column, then the next row
    };

    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Page settings (main report). Paper is given in portrait; A4 by default.
    QSizeF paperSize() const { return m_paper; }
    void setPaperSize(const QSizeF &portraitMm) { m_paper = portraitMm; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF &mm) { m_margins = mm; }
    QSizeF pageSize() const; // as printed, orientation applied

    // Document properties, carried by the page model: the title names the PDF
    // document and the print job; the creator is the program that made it.
    const QString &documentTitle() const { return m_documentTitle; }
    void setDocumentTitle(const QString &title) { m_documentTitle = title; }
    const QString &documentCreator() const { return m_documentCreator; }
    void setDocumentCreator(const QString &creator) { m_documentCreator = creator; }

    // The wording of the page description (TextElement::SystemVariable::PageNofM):
    // %1 the page number, %2 the page count. By default "%1/%2".
    const QString &pageDescription() const { return m_pageDescription; }
    void setPageDescription(const QString &wording) { m_pageDescription = wording; }

    // The rows; not owned. Without a source the detail band prints once.
    DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DataSource *source) { m_dataSource = source; }

    // Columns: count, width, left edge of the first column and distance from one
    // column's left edge to the next (by default the width), relative to the
    // report's left edge.
    void setColumns(int count, double width, double firstLeft = 0, double pitch = 0);
    int columnCount() const { return m_columnCount; }
    double columnWidth() const { return m_columnWidth; } // 0: the full width
    double columnLeft(int column) const { return m_firstLeft + column * m_pitch; }
    Traversal traversal() const { return m_traversal; }
    void setTraversal(Traversal traversal) { m_traversal = traversal; }

    Band &pageHeader() { return m_pageHeader; }
    Band &pageFooter() { return m_pageFooter; }
    Band &title() { return m_titleBand; }
    Band &columnHeader() { return m_columnHeader; }
    Band &columnFooter() { return m_columnFooter; }
    Band &detail() { return m_detail; }
    Band &summary() { return m_summary; }

    // Groups nest in the order added: the first is the outermost.
    Group &addGroup(const QString &field);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }

    void setBeforePrint(std::function<void()> callback) { m_beforePrint = std::move(callback); }
    const std::function<void()> &beforePrint() const { return m_beforePrint; }

    // The time the report shows as generated; invalid (the default): the time the
    // layout starts. Set it to get the same pages from the same data.
    QDateTime generatedAt() const { return m_generatedAt; }
    void setGeneratedAt(const QDateTime &when) { m_generatedAt = when; }

private:
    QSizeF m_paper{210, 297};
    Orientation m_orientation = Orientation::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    QString m_documentTitle;
    QString m_documentCreator;
    QString m_pageDescription = QStringLiteral("%1/%2");
    DataSource *m_dataSource = nullptr;
    int m_columnCount = 1;
    double m_columnWidth = 0, m_firstLeft = 0, m_pitch = 0;
    Traversal m_traversal = Traversal::TopToBottom;
    Band m_pageHeader, m_pageFooter, m_titleBand, m_columnHeader, m_columnFooter, m_detail, m_summary;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::function<void()> m_beforePrint;
    QDateTime m_generatedAt;
};

} // namespace reporting
