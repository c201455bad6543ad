#pragma once

#include "Element.h"
#include "PageModel.h"

#include <QColor>
#include <QString>
#include <QVector>

namespace reporting {

// A horizontal bar split into segments whose lengths follow their values: a share
// of a whole (parts of a total) or a gauge (a value against a full scale). Each
// segment has its fill, an optional hatching and a label printed inside it where
// it fits, so that the parts can be told apart without colour. Segments are
// usually set by a before-print callback, per row.
class BarElement : public Element
{
public:
    enum class Hatch { None, Diagonal, BackDiagonal, Cross, Horizontal, Vertical };
    struct Segment
    {
        double value = 0;
        QColor fill;
        Hatch hatch = Hatch::None;
        QString label;
    };

    explicit BarElement(const QRectF &rect) : Element(Kind::Bar, rect) {}

    const QVector<Segment> &segments() const { return m_segments; }
    void setSegments(const QVector<Segment> &segments) { m_segments = segments; }

    // The value the whole length stands for; 0 (the default): the sum of the
    // segments, so that they fill the bar. What the segments leave shows the
    // background.
    double scale() const { return m_scale; }
    void setScale(double value) { m_scale = value; }

    const QColor &background() const { return m_background; }
    void setBackground(const QColor &color) { m_background = color; } // invalid: none
    const QColor &border() const { return m_border; }
    void setBorder(const QColor &color) { m_border = color; } // invalid: none

    // The labels' font; each label is black or white, whichever reads better on
    // its fill.
    const FontSpec &font() const { return m_font; }
    FontSpec &font() { return m_font; }

private:
    QVector<Segment> m_segments;
    double m_scale = 0;
    QColor m_background = Qt::white;
    QColor m_border = Qt::black;
    FontSpec m_font;
};

} // namespace reporting
