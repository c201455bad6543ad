#pragma once

#include "Element.h"

#include <QColor>

namespace reporting {

// A straight line along the top edge (horizontal) or the left edge (vertical) of
// its rectangle; a vertical line that stretches with its band runs to the band's
// bottom however far it grows.
class LineElement : public Element
{
public:
    enum class Orientation { Horizontal, Vertical };

    LineElement(const QRectF &rect, Orientation orientation)
        : Element(Kind::Line, rect), m_orientation(orientation) {}

    Orientation orientation() const { return m_orientation; }
    double widthPt() const { return m_widthPt; }
    void setWidthPt(double points) { m_widthPt = points; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

private:
    Orientation m_orientation;
    double m_widthPt = 0.75;
    QColor m_color = Qt::black;
};

} // namespace reporting
