#pragma once

#include "Element.h"

#include <QImage>

namespace reporting {

// A picture stretched to its rectangle, proportions not kept. An empty image
// prints nothing.
class ImageElement : public Element
{
public:
    explicit ImageElement(const QRectF &rect) : Element(Kind::Image, rect) {}

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

private:
    QImage m_image;
};

} // namespace reporting
