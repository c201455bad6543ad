/*
 * Turns measured blocks into the boxes, lines, images and texts of a page. The block's corner on
 * the page comes in, each element adds its own position, and a region passes its top on to its
 * children. In a dry run, or without a page, nothing is drawn. Page-number texts go in empty and
 * are noted for finish() to fill.
 */
#include "LayoutPass_p.h"

#include "Band.h"
#include "BarElement.h"
#include "BarLayout_p.h"
#include "ImageElement.h"
#include "LineElement.h"
#include "Rules_p.h"
#include "ShapeElement.h"

namespace reporting {

void LayoutPass::emit(const Block &block, int page, double x, double y)
{
    for (const Placed &item : block.items)
        emit(item, page, x, y);
}

// Emits a band's block; the framed boxes it adds to the page share the rules of
// their joins when the band asks for it.
void LayoutPass::emitCells(const Band &band, const Block &block, int page, double x, double y)
{
    // The boxes from this index on are the band's own; those of earlier bands keep their edges.
    const qsizetype first = page >= 0 && !measuring() ? m_model.pages[page].boxes.size() : 0;
    emit(block, page, x, y);
    if (!band.sharesCellBorders() || page < 0 || measuring())
        return;
    QVector<BoxItem> &boxes = m_model.pages[page].boxes;
    std::vector<CellFrame> cells;
    std::vector<qsizetype> index;
    for (qsizetype i = first; i < boxes.size(); ++i) {
        if (boxes[i].border.isValid() && boxes[i].borderWidthPt > 0) {
            // Boxes without a frame are skipped, so a cell's number is not its box's: with box 4
            // plain and boxes 5 and 6 framed, cells 0 and 1 are boxes 5 and 6.
            cells.emplace_back(boxes[i].rect, boxes[i].borderWidthPt * kMmPerPoint);
            index.push_back(i);
        }
    }
    shareRules(cells);
    for (size_t c = 0; c < cells.size(); ++c) {
        if (!cells[c].keepsRight)
            boxes[index[c]].edges &= ~Qt::Edges(Qt::RightEdge);
        if (!cells[c].keepsBottom)
            boxes[index[c]].edges &= ~Qt::Edges(Qt::BottomEdge);
    }
}

void LayoutPass::emit(const Placed &item, int page, double x, double y)
{
    if (!item.shown || measuring() || page < 0)
        return;
    Page &target = m_model.pages[page];
    const Element &e = *item.element;
    const double left = x + e.rect().left();
    const double top = y + item.top;
    switch (e.kind()) {
    case Element::Kind::Text: {
        const auto &text = static_cast<const TextElement &>(e);
        // Measuring may have narrowed the text to its cell or widened it, so its left edge need
        // not be the element's.
        const double textLeft = x + item.left;
        TextRun run;
        run.font = text.font();
        if (item.pointSize > 0)
            run.font.pointSize = item.pointSize;
        run.color = text.color();
        run.alignment = text.alignment();
        if (isPageVariable(text)) {
            run.rect = QRectF(textLeft, top, item.width, item.height);
            // The index is read before the text is appended, so it is the one the text gets. The
            // text is kept although empty, for finish() to fill.
            m_pageVariables.push_back({page, target.texts.size(), text.systemVariable()});
            target.texts.append(run);
            break;
        }
        if (item.lines.size() == 1 && text.wrap() == TextElement::Wrap::None) {
            if (item.lines.first().isEmpty())
                break;
            run.rect = QRectF(textLeft, top, item.width, item.height);
            run.text = item.lines.first();
            target.texts.append(run);
            break;
        }
        const double lineHeight = metrics(text.font()).lineHeight();
        // Each wrapped line gets a rectangle of its own, so the vertical alignment is worked out
        // here for all the lines together.
        run.alignment = (text.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        double first = top;
        // In a box of 20 mm, three lines of 5 mm leave 5 mm: centred they start 2.5 mm down, at
        // the bottom 5 mm down.
        const double spare = item.height - item.lines.size() * lineHeight;
        if (text.alignment() & Qt::AlignVCenter)
            first += spare / 2;
        else if (text.alignment() & Qt::AlignBottom)
            first += spare;
        for (qsizetype i = 0; i < item.lines.size(); ++i) {
            // A blank line draws nothing but keeps its place, as the next one is placed by its
            // index.
            if (item.lines.at(i).isEmpty())
                continue;
            run.rect = QRectF(textLeft, first + i * lineHeight, item.width, lineHeight);
            run.text = item.lines.at(i);
            target.texts.append(run);
        }
        break;
    }
    case Element::Kind::Shape: {
        const auto &shape = static_cast<const ShapeElement &>(e);
        if (!shape.fill().isValid() && !shape.border().isValid())
            break;
        target.boxes.append(BoxItem{QRectF(left, top, e.rect().width(), item.height), shape.fill(),
                                    shape.border(), shape.borderWidthPt()});
        break;
    }
    case Element::Kind::Line: {
        const auto &line = static_cast<const LineElement &>(e);
        const QPointF to = line.orientation() == LineElement::Orientation::Horizontal
                               ? QPointF(left + e.rect().width(), top)
                               : QPointF(left, top + item.height);
        target.lines.append(LineItem{QPointF(left, top), to, line.widthPt(), line.color()});
        break;
    }
    case Element::Kind::Image: {
        const auto &image = static_cast<const ImageElement &>(e);
        if (!image.image().isNull())
            target.images.append(ImageItem{QRectF(left, top, e.rect().width(), item.height), image.image()});
        break;
    }
    case Element::Kind::Bar: {
        const auto &bar = static_cast<const BarElement &>(e);
        layOutBar(bar, QRectF(left, top, e.rect().width(), item.height), metrics(bar.font()), target);
        break;
    }
    case Element::Kind::Region:
        // The children's tops are measured from the region's top but their left edges from the
        // band's, so only y changes.
        for (const Placed &child : item.children)
            emit(child, page, x, top);
        break;
    // printFlowingBand() runs the sub-reports itself.
    case Element::Kind::SubReport:
        break;
    }
}

void LayoutPass::addOutline(std::initializer_list<const std::function<QString()> *> captions, int page, double top)
{
    if (measuring() || page < 0)
        return;
    for (const std::function<QString()> *caption : captions) {
        if (!caption || !*caption)
            continue;
        const QString text = (*caption)();
        if (!text.isEmpty())
            m_model.outline.append(OutlineEntry{text, page, top});
    }
}

} // namespace reporting
