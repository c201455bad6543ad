#pragma once

#include "PageModel.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QVector>

#include <functional>

namespace reporting {

// The rectangle in device units, unitsPerMm to the millimetre.
inline QRectF scaled(const QRectF &mm, double unitsPerMm)
{
    return QRectF(mm.x() * unitsPerMm, mm.y() * unitsPerMm, mm.width() * unitsPerMm, mm.height() * unitsPerMm);
}

constexpr double kMmPerPoint = 25.4 / 72.0;

struct RulePen
{
    QColor color;
    double width = 0; // device units
};

// Draws one pen's rules: whole box outlines and lines with flat caps, box sides with
// square caps (they close the corners where two drawn sides meet); miter joins.
using RuleDrawer = std::function<void(const RulePen &pen, const QVector<QRectF> &boxes, const QVector<QLineF> &lines,
                                      const QVector<QLineF> &sides)>;
using FillDrawer = std::function<void(const QRectF &rect, const QColor &fill)>;

// A page's boxes and lines at unitsPerMm, in painting order. Rules of one pen are
// gathered and handed over together (a page of table cells would otherwise draw each
// side alone, changing pens between cells), rules that touch on one line joined into
// one; a fill is drawn in its place, over the rules before it and under the ones
// after it.
void drawBoxesAndLines(const Page &page, double unitsPerMm, const FillDrawer &fill, const RuleDrawer &rules);

} // namespace reporting
