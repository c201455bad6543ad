#pragma once

#include "ElementContainer.h"

#include <functional>

namespace reporting {

// A horizontal strip of a report, printed as a whole (it never splits, except that
// a sub-report inside it runs on to the next column or page). A band that may grow
// takes the height its stretching elements and sub-reports need; otherwise it keeps
// its height.
class Band : public ElementContainer
{
public:
    Band() = default;

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool mayGrow() const { return m_mayGrow; }
    void setMayGrow(bool on) { m_mayGrow = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Starts on a new page (summary bands, for instance).
    bool startsNewPage() const { return m_newPage; }
    void setStartsNewPage(bool on) { m_newPage = on; }
    // Ends its page: what prints after it starts on a new page (a cover or a map
    // before the body of a report).
    bool endsPage() const { return m_endsPage; }
    void setEndsPage(bool on) { m_endsPage = on; }

    // Table cells: framed boxes of the band (in its regions too) that touch or
    // overlap a neighbour by a fraction of a millimetre share one rule along the
    // join, drawn by the box on the right (or below), instead of each drawing its own.
    bool sharesCellBorders() const { return m_sharedBorders; }
    void setSharesCellBorders(bool on) { m_sharedBorders = on; }
    // Texts lying in a framed box of the band keep this distance in millimetres from
    // the box's rules (from the inner edge of each line); 0: they keep their own
    // width. Texts are only ever narrowed; a value too wide for that room still
    // prints whole, centred on it.
    double cellTextMargin() const { return m_cellTextMargin; }
    void setCellTextMargin(double mm) { m_cellTextMargin = mm; }

    // Runs every time before the band prints, also when it is hidden (the callback
    // may show it), with the data source on the band's row. It may change elements,
    // this band's visibility and the filters of data sources.
    void setBeforePrint(std::function<void()> callback) { m_beforePrint = std::move(callback); }
    const std::function<void()> &beforePrint() const { return m_beforePrint; }

    // Gives the band an entry in the document outline each time it prints: the text
    // the callback returns (run after the before-print callback, the data source on
    // the band's row; an empty text adds no entry), pointing where the band landed.
    void setOutlineCaption(std::function<QString()> caption) { m_outlineCaption = std::move(caption); }
    const std::function<QString()> &outlineCaption() const { return m_outlineCaption; }

private:
    double m_height = 0;
    bool m_mayGrow = false;
    bool m_visible = true;
    bool m_newPage = false;
    bool m_endsPage = false;
    bool m_sharedBorders = false;
    double m_cellTextMargin = 0;
    std::function<void()> m_beforePrint;
    std::function<QString()> m_outlineCaption;
};

} // namespace reporting
