/*
 * Treats the framed boxes of a band as table cells. shareRules settles which cell draws each join
 * and records where the rule on a cell's right really lies; textSpan reads that position, so it
 * has to run afterwards.
 */
#include "Cells_p.h"

#include <algorithm>
#include <cmath>

namespace reporting {

void shareRules(std::vector<CellFrame> &cells)
{
    for (CellFrame &a : cells) {
        for (const CellFrame &b : cells) {
            if (&a == &b)
                continue;
            const QRectF &r = a.rect, &n = b.rect;
            // A cell spanning 0 to 20 beside one starting at 19.8 gets its right rule at 19.8. The
            // neighbour must start clearly further right, which rules out a box lying on top of
            // this one.
            if (a.keepsRight && std::abs(r.right() - n.left()) <= kJoinTolerance
                && n.left() > r.left() + kJoinTolerance && n.top() <= r.top() + kJoinTolerance
                && n.bottom() >= r.bottom() - kJoinTolerance) {
                a.keepsRight = false;
                a.rightRule = n.left();
                a.rightPenMm = b.penMm;
            }
            if (a.keepsBottom && std::abs(r.bottom() - n.top()) <= kJoinTolerance
                && n.top() > r.top() + kJoinTolerance && n.left() <= r.left() + kJoinTolerance
                && n.right() >= r.right() - kJoinTolerance)
                a.keepsBottom = false;
        }
    }
}

std::pair<double, double> textSpan(const std::vector<CellFrame> &cells, const QRectF &rect, double margin)
{
    const CellFrame *best = nullptr;
    const double centre = rect.center().x();
    for (const CellFrame &cell : cells) {
        const QRectF &c = cell.rect;
        if (centre < c.left() || centre > cell.rightRule || rect.top() >= c.bottom() || rect.bottom() <= c.top())
            continue;
        // Of nested cells the smallest one holds the text.
        if (!best || c.width() * c.height() < best->rect.width() * best->rect.height())
            best = &cell;
    }
    if (!best)
        return {rect.left(), rect.right()};
    const double left = std::max(rect.left(), best->rect.left() + best->penMm / 2 + margin);
    const double right = std::min(rect.right(), best->rightRule - best->rightPenMm / 2 - margin);
    // Margins wider than the cell give zero width, not a negative one.
    return {left, std::max(left, right)};
}

} // namespace reporting
