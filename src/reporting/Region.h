#pragma once

#include "Element.h"
#include "ElementContainer.h"

namespace reporting {

// Elements that show and hide together. Their rectangles are given in the band's
// coordinates like any other element; they move with the region when it moves.
// The region grows to hold a stretching child; its children may stretch with it.
class Region : public Element, public ElementContainer
{
public:
    explicit Region(const QRectF &rect) : Element(Kind::Region, rect) {}
};

} // namespace reporting
