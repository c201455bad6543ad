#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>

class QFont;
class QPaintDevice;
class QString;

namespace reporting {

// One line of text shaped the way QPainter::drawText lays out a single line in its
// box (left to right, no width limit), so that a painter drawing its glyphs puts
// them where drawText would.
struct ShapedLine
{
    QList<QGlyphRun> glyphs; // positions from the line's top-left corner
    double advance = 0;      // width the line is aligned by
    double height = 0;

    static ShapedLine shape(const QFont &font, const QString &text, const QPaintDevice *device);

    // Where the line's top-left corner goes in a box with the given alignment.
    QPointF origin(Qt::Alignment alignment, const QRectF &box) const;
};

} // namespace reporting
