#include "ShapedLine.h"

#include <QFont>
#include <QPaintDevice>
#include <QTextLayout>

namespace reporting {

namespace {

// The width QPainter::drawText gives a line it does not wrap: wide enough that no text
// breaks, small enough for the layout's fixed-point arithmetic.
constexpr qreal kDrawTextLineWidth = 0x01000000;

} // namespace

ShapedLine ShapedLine::shape(const QFont &font, const QString &text, const QPaintDevice *device)
{
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(device));
    layout.setCacheEnabled(true); // the glyphs are read after the layout ends
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(kDrawTextLineWidth);
    layout.endLayout();
    return {layout.glyphRuns(), line.horizontalAdvance(), line.ascent() + line.descent()};
}

QPointF ShapedLine::origin(Qt::Alignment alignment, const QRectF &box) const
{
    double x = box.x();
    double y = box.y();
    if (alignment & Qt::AlignRight)
        x += box.width() - advance;
    else if (alignment & Qt::AlignHCenter)
        x += (box.width() - advance) / 2;
    if (alignment & Qt::AlignBottom)
        y += box.height() - height;
    else if (alignment & Qt::AlignVCenter)
        y += (box.height() - height) / 2;
    return {x, y};
}

} // namespace reporting
