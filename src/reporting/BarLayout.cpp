/*
 * Turns a bar into page items: the background box, then for each positive segment from left to
 * right its fill, label and hatching, and the border last. Label and hatching share one ink,
 * chosen by the luminance of the fill. A label that fits leaves a box which the hatching is cut
 * around, so it has to be placed before the hatching. Each hatching line is clipped to the segment
 * first and then against that label box, both times by the same routine.
 */
#include "BarLayout_p.h"

#include "BarElement.h"
#include "TextMetrics.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace reporting {

namespace {

constexpr double kHatchSpacing = 1.2; // mm between hatching lines
constexpr double kHatchWidthPt = 0.3;
constexpr double kLabelPadding = 0.6; // mm kept free around a label

// Whether black or white reads better on a fill.
QColor contrasting(const QColor &fill)
{
    if (!fill.isValid())
        return Qt::black;
    // Pure red gives 0.299 and takes white; pure green gives 0.587 and takes black.
    const double luminance = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    return luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

// The part of the line a + t (b - a), 0 <= t <= 1, inside r (Liang-Barsky).
std::optional<std::pair<double, double>> inside(const QPointF &a, const QPointF &b, const QRectF &r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    // In the order left, right, top, bottom: the point at t is within side i when t * p[i] <=
    // q[i].
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this side, so no t crosses it: it is either wholly beyond the
        // side or not limited by it.
        if (std::abs(p[i]) < 1e-12) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        // A line heading inwards over this side can only raise the entry t0; one heading outwards
        // can only lower the exit t1.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // A line that merely touches a corner has no length inside and counts as outside.
    if (t0 >= t1)
        return std::nullopt;
    return std::make_pair(t0, t1);
}

// Lines of one direction across the box, leaving out where they cross the hole.
void hatch(const QRectF &box, const QPointF &direction, const std::optional<QRectF> &hole, const QColor &color,
           Page &page)
{
    const QPointF centre = box.center();
    // Half the diagonal plus one spacing, so that lines reach across the box at any angle. This
    // needs direction to be a unit vector. A box of 10 x 5 mm gives a reach of 6.79 and a count of
    // 6: 13 lines are tried, and those that miss the box are skipped.
    const double reach = std::hypot(box.width(), box.height()) / 2 + kHatchSpacing;
    const QPointF normal(-direction.y(), direction.x());
    const int count = int(std::ceil(reach / kHatchSpacing));
    for (int i = -count; i <= count; ++i) {
        const QPointF through = centre + normal * (i * kHatchSpacing);
        const QPointF from = through - direction * reach, to = through + direction * reach;
        const auto part = inside(from, to, box);
        if (!part)
            continue;
        const QPointF a = from + (to - from) * part->first, b = from + (to - from) * part->second;
        std::vector<std::pair<double, double>> pieces{{0.0, 1.0}};
        if (hole) {
            // The cut is measured along the clipped line a-b, not from-to: a cut of 0.4 to 0.6
            // leaves the pieces 0 to 0.4 and 0.6 to 1.
            if (const auto cut = inside(a, b, *hole))
                pieces = {{0.0, cut->first}, {cut->second, 1.0}};
        }
        for (const auto &[s, e] : pieces) {
            // A hole that reaches the end of the line leaves an empty piece there.
            if (e - s < 1e-6)
                continue;
            page.lines.append(LineItem{a + (b - a) * s, a + (b - a) * e, kHatchWidthPt, color});
        }
    }
}

} // namespace

void layOutBar(const BarElement &bar, const QRectF &rect, const TextMetrics &metrics, Page &page)
{
    if (bar.background().isValid())
        page.boxes.append(BoxItem{rect, bar.background(), QColor()});
    double total = 0;
    // Negative values count as zero here and are skipped below, so they neither shrink the total
    // nor take room.
    for (const BarElement::Segment &s : bar.segments())
        total += std::max(0.0, s.value);
    const double scale = bar.scale() > 0 ? bar.scale() : total;
    if (scale > 0) {
        double x = rect.left();
        for (const BarElement::Segment &s : bar.segments()) {
            if (s.value <= 0)
                continue;
            // A gauge over its scale stops at the bar's end.
            const double width = std::min(rect.right() - x, rect.width() * s.value / scale);
            // The bar is full. With 100 mm for a scale of 50, values of 30 and 30 take 60 mm and
            // the remaining 40, and a third segment is not drawn.
            if (width <= 0)
                break;
            const QRectF box(x, rect.top(), width, rect.height());
            x += width;
            if (s.fill.isValid())
                page.boxes.append(BoxItem{box, s.fill, QColor()});
            const QColor ink = contrasting(s.fill.isValid() ? s.fill : bar.background());
            std::optional<QRectF> labelBox;
            if (!s.label.isEmpty()) {
                const double textWidth = metrics.width(s.label);
                const double lineHeight = metrics.lineHeight();
                // The metrics must be those of bar.font(), which the label is printed in. A
                // segment 10 mm wide takes a label of up to 8.8 mm; a wider one is left out, and
                // the hatching then runs unbroken.
                if (textWidth + 2 * kLabelPadding <= width && lineHeight <= rect.height() + 1e-6) {
                    const QRectF line(box.left(), box.center().y() - lineHeight / 2, width, lineHeight);
                    page.texts.append(TextRun{line, s.label, bar.font(), ink, Qt::AlignHCenter | Qt::AlignTop});
                    labelBox = QRectF(box.center().x() - textWidth / 2 - kLabelPadding, line.top(),
                                      textWidth + 2 * kLabelPadding, lineHeight);
                }
            }
            // Makes the diagonal directions unit vectors, as hatch() needs. With y growing
            // downwards, (r, -r) rises to the right.
            const double r = std::sqrt(0.5);
            switch (s.hatch) {
            case BarElement::Hatch::None: break;
            case BarElement::Hatch::Diagonal: hatch(box, QPointF(r, -r), labelBox, ink, page); break;
            case BarElement::Hatch::BackDiagonal: hatch(box, QPointF(r, r), labelBox, ink, page); break;
            case BarElement::Hatch::Cross:
                hatch(box, QPointF(r, -r), labelBox, ink, page);
                hatch(box, QPointF(r, r), labelBox, ink, page);
                break;
            case BarElement::Hatch::Horizontal: hatch(box, QPointF(1, 0), labelBox, ink, page); break;
            case BarElement::Hatch::Vertical: hatch(box, QPointF(0, 1), labelBox, ink, page); break;
            }
        }
    }
    if (bar.border().isValid())
        page.boxes.append(BoxItem{rect, QColor(), bar.border()});
}

} // namespace reporting
