#pragma once

#include <QRectF>

namespace reporting {

// Something printed in a band. Positions and sizes are millimetres from the top-left
// corner of the band (also for elements inside a region). Elements are owned by
// their band or region and stay at one address, so a report keeps references to
// them and before-print callbacks change them while the report runs.
class Element
{
public:
    enum class Kind { Text, Shape, Line, Image, Region, SubReport, Bar };

    virtual ~Element() = default;
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    Kind kind() const { return m_kind; }

    const QRectF &rect() const { return m_rect; }
    void setRect(const QRectF &rect) { m_rect = rect; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // What a hidden element leaves behind. By default its place stays empty and
    // the band keeps its height. An element that gives its space back removes the
    // horizontal strip it covered (where no visible element shares it): elements
    // below move up and the band shrinks.
    bool givesBackSpace() const { return m_givesBackSpace; }
    void setGivesBackSpace(bool on) { m_givesBackSpace = on; }

    // Placed below another element of the same band, gap millimetres under where
    // that one actually ends (after it grew, or moved itself). A hidden element
    // placed this way keeps its height unless it gives its space back, in which
    // case it takes neither height nor gap. The other element must be declared
    // first.
    void placeBelow(const Element &above, double gap)
    {
        m_below = &above;
        m_gap = gap;
    }
    const Element *placedBelow() const { return m_below; }
    double gap() const { return m_gap; }

    // Follows the bottom of its band (or region) when that grows: it moves down by
    // the growth, keeping its distance to the bottom.
    bool anchoredToBottom() const { return m_anchorBottom; }
    void setAnchoredToBottom(bool on) { m_anchorBottom = on; }

    // Stretches with its band (or region): its height grows by the parent's growth.
    bool stretchesWithParent() const { return m_stretchWithParent; }
    void setStretchesWithParent(bool on) { m_stretchWithParent = on; }

protected:
    Element(Kind kind, const QRectF &rect) : m_kind(kind), m_rect(rect) {}

private:
    Kind m_kind;
    QRectF m_rect;
    bool m_visible = true;
    bool m_givesBackSpace = false;
    bool m_anchorBottom = false;
    bool m_stretchWithParent = false;
    const Element *m_below = nullptr;
    double m_gap = 0;
};

} // namespace reporting
