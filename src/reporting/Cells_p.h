#pragma once

#include <QRectF>
#include <utility>
#include <vector>

namespace reporting {

// The framed boxes of one band seen as the cells of a table. A designer places
// neighbouring cells so that they touch or overlap a little; drawn as they are, each
// cell would draw its own line at the join and print two rules side by side.
struct CellFrame
{
    CellFrame(const QRectF &r, double pen) : rect(r), penMm(pen), rightRule(r.right()), rightPenMm(pen) {}

    QRectF rect;                 // band or page coordinates, millimetres
    double penMm;                // width of the cell's border
    bool keepsRight = true;      // false: the neighbour on the right draws the join
    bool keepsBottom = true;     // false: the neighbour below draws the join
    double rightRule;            // x of the rule on the cell's right
    double rightPenMm;           // its width
};

// Neighbours closer than this (overlapping or apart) share one rule.
constexpr double kJoinTolerance = 0.6;

// Decides who draws each join: where a cell's right (bottom) edge lies within the
// tolerance of the left (top) edge of a neighbour that spans the whole of that edge,
// the neighbour's edge is the one rule of the join and the cell leaves its own out.
void shareRules(std::vector<CellFrame> &cells);

// The horizontal span [left, right] a text placed at rect keeps when it lies in one
// of the cells: no closer than margin to the rules on either side (the inside edge of
// each rule). A text outside every cell keeps its own span. The span is only ever
// narrowed, never below zero width.
std::pair<double, double> textSpan(const std::vector<CellFrame> &cells, const QRectF &rect, double margin);

} // namespace reporting
