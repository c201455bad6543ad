#pragma once

#include "BarElement.h"
#include "ImageElement.h"
#include "LineElement.h"
#include "ShapeElement.h"
#include "TextElement.h"

#include <QString>
#include <memory>
#include <vector>

namespace reporting {

class Group;
class Region;
class SubReport;

// What bands and regions have in common: they own elements, in the order declared.
// Every add returns the new element, which lives as long as its container.
class ElementContainer
{
public:
    ElementContainer();
    virtual ~ElementContainer();
    ElementContainer(const ElementContainer &) = delete;
    ElementContainer &operator=(const ElementContainer &) = delete;

    TextElement &addLabel(const QString &caption, const QRectF &rect);
    // The field of the current row of the report's data source (or of `source`).
    TextElement &addDataText(const QString &field, const QRectF &rect, DataSource *source = nullptr);
    // A text wrapped at words that grows with its lines: the field when one is
    // given, else the caption (setCaption). setWrap(AnyCharacter) breaks anywhere.
    TextElement &addMemo(const QRectF &rect, const QString &field = QString(), DataSource *source = nullptr);
    TextElement &addCalc(TextElement::Calc calc, const QString &field, const QRectF &rect,
                         const Group *resetGroup = nullptr);
    TextElement &addSystemVariable(TextElement::SystemVariable variable, const QRectF &rect);
    ShapeElement &addShape(const QRectF &rect);
    LineElement &addLine(const QRectF &rect, LineElement::Orientation orientation);
    ImageElement &addImage(const QRectF &rect);
    BarElement &addBar(const QRectF &rect);
    // A region groups elements that show or hide together; it cannot hold a sub-report.
    Region &addRegion(const QRectF &rect);
    // A child report printed inside this band, on its own data source.
    SubReport &addSubReport(const QRectF &rect);

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }

private:
    template<class T> T &add(std::unique_ptr<T> element);

    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace reporting
