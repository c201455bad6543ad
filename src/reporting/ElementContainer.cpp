/*
 * Builds report elements and keeps them in the order of the calls. The public methods make a
 * concrete element, set what defines its content and pass it to the private add template, which
 * takes ownership and returns a reference. Callers go on configuring the element through that
 * reference, while the container holds it as a plain Element.
 */
#include "ElementContainer.h"

#include "ImageElement.h"
#include "Region.h"
#include "ShapeElement.h"
#include "SubReport.h"

namespace reporting {

ElementContainer::ElementContainer() = default;
ElementContainer::~ElementContainer() = default;

// Storing the pointer converts it to one to Element, which needs T complete: hence the includes of
// Region.h and SubReport.h, types the header only forward-declares.
template<class T>
T &ElementContainer::add(std::unique_ptr<T> element)
{
    // Taken before the move, which leaves element null. When the vector grows it moves only the
    // pointers, so references returned earlier stay valid.
    T &ref = *element;
    m_elements.push_back(std::move(element));
    return ref;
}

TextElement &ElementContainer::addLabel(const QString &caption, const QRectF &rect)
{
    auto text = std::make_unique<TextElement>(TextElement::Source::Caption, rect);
    text->setCaption(caption);
    // T is deduced as TextElement here, so the caller gets the concrete type back without a cast.
    return add(std::move(text));
}

TextElement &ElementContainer::addDataText(const QString &field, const QRectF &rect, DataSource *source)
{
    auto text = std::make_unique<TextElement>(TextElement::Source::Field, rect);
    text->setField(field);
    text->setDataSource(source);
    return add(std::move(text));
}

TextElement &ElementContainer::addMemo(const QRectF &rect, const QString &field, DataSource *source)
{
    // The source is fixed at construction: an empty field makes a caption memo, whose text the
    // caller sets afterwards, while a field such as "notes" makes a data memo.
    auto text = std::make_unique<TextElement>(
        field.isEmpty() ? TextElement::Source::Caption : TextElement::Source::Field, rect);
    text->setField(field);
    text->setDataSource(source);
    text->setWrap(TextElement::Wrap::Words);
    text->setStretches(true);
    return add(std::move(text));
}

TextElement &ElementContainer::addCalc(TextElement::Calc calc, const QString &field, const QRectF &rect,
                                       const Group *resetGroup)
{
    auto text = std::make_unique<TextElement>(TextElement::Source::Calc, rect);
    text->setCalc(calc);
    text->setField(field);
    text->setResetGroup(resetGroup);
    return add(std::move(text));
}

TextElement &ElementContainer::addSystemVariable(TextElement::SystemVariable variable, const QRectF &rect)
{
    auto text = std::make_unique<TextElement>(TextElement::Source::SystemVariable, rect);
    text->setSystemVariable(variable);
    return add(std::move(text));
}

ShapeElement &ElementContainer::addShape(const QRectF &rect)
{
    return add(std::make_unique<ShapeElement>(rect));
}

LineElement &ElementContainer::addLine(const QRectF &rect, LineElement::Orientation orientation)
{
    return add(std::make_unique<LineElement>(rect, orientation));
}

BarElement &ElementContainer::addBar(const QRectF &rect)
{
    return add(std::make_unique<BarElement>(rect));
}

ImageElement &ElementContainer::addImage(const QRectF &rect)
{
    return add(std::make_unique<ImageElement>(rect));
}

Region &ElementContainer::addRegion(const QRectF &rect)
{
    return add(std::make_unique<Region>(rect));
}

SubReport &ElementContainer::addSubReport(const QRectF &rect)
{
    return add(std::make_unique<SubReport>(rect));
}

} // namespace reporting
