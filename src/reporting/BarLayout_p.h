#pragma once

#include "PageModel.h"

namespace reporting {

class BarElement;
class TextMetrics;

// A bar as boxes, hatching lines and labels on a page, at rect (millimetres on the
// paper). Labels print where they fit; hatching leaves them room.
void layOutBar(const BarElement &bar, const QRectF &rect, const TextMetrics &metrics, Page &page);

} // namespace reporting
