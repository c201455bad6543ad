#pragma once

#include "Element.h"

#include <QColor>

namespace reporting {

// A rectangle with an optional fill and an optional border.
class ShapeElement : public Element
{
public:
    explicit ShapeElement(const QRectF &rect) : Element(Kind::Shape, rect) {}

    const QColor &fill() const { return m_fill; }
    void setFill(const QColor &color) { m_fill = color; } // invalid: not filled
    const QColor &border() const { return m_border; }
    void setBorder(const QColor &color) { m_border = color; } // invalid: no border
    double borderWidthPt() const { return m_borderWidthPt; }
    void setBorderWidthPt(double points) { m_borderWidthPt = points; }

private:
    QColor m_fill = Qt::white;
    QColor m_border = Qt::black;
    double m_borderWidthPt = 0.5;
};

} // namespace reporting
