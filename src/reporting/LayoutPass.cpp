#include "LayoutPass_p.h"

#include "Band.h"
#include "BarElement.h"
#include "BarLayout_p.h"
#include "DataSource.h"
#include "DisplayFormat.h"
#include "Flow_p.h"
#include "Group.h"
#include "ImageElement.h"
#include "Region.h"
#include "Report.h"
#include "ReportRun_p.h"
#include "ShapeElement.h"
#include "SubReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace reporting {

// The horizontal strips that hidden elements giving back their space leave empty
// (where no visible element shares them). Whatever lies below moves up by the
// height of the strips above it.
struct LayoutPass::Strips
{
    std::vector<std::pair<double, double>> removed; // sorted, disjoint [top, bottom)

    static Strips of(const std::vector<const Element *> &elements, double originTop)
    {
        std::vector<std::pair<double, double>> hidden, kept;
        for (const Element *e : elements) {
            if (e->placedBelow())
                continue; // those take part through the element they follow
            const std::pair<double, double> span{e->rect().top() - originTop, e->rect().bottom() - originTop};
            if (!e->isVisible() && e->givesBackSpace())
                hidden.push_back(span);
            else if (e->isVisible())
                kept.push_back(span);
        }
        Strips strips;
        for (const auto &span : merged(hidden)) {
            // Cut away the parts that visible elements still occupy.
            std::vector<std::pair<double, double>> parts{span};
            for (const auto &k : kept) {
                std::vector<std::pair<double, double>> next;
                for (const auto &p : parts) {
                    if (k.second <= p.first || k.first >= p.second) {
                        next.push_back(p);
                        continue;
                    }
                    if (k.first > p.first)
                        next.push_back({p.first, k.first});
                    if (k.second < p.second)
                        next.push_back({k.second, p.second});
                }
                parts = std::move(next);
            }
            strips.removed.insert(strips.removed.end(), parts.begin(), parts.end());
        }
        return strips;
    }

    static std::vector<std::pair<double, double>> merged(std::vector<std::pair<double, double>> spans)
    {
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<double, double>> out;
        for (const auto &s : spans) {
            if (!out.empty() && s.first <= out.back().second)
                out.back().second = std::max(out.back().second, s.second);
            else
                out.push_back(s);
        }
        return out;
    }

    double shift(double y) const
    {
        double total = 0;
        for (const auto &[top, bottom] : removed) {
            if (top < y)
                total += std::min(y, bottom) - top;
        }
        return total;
    }

    double total() const
    {
        double sum = 0;
        for (const auto &[top, bottom] : removed)
            sum += bottom - top;
        return sum;
    }
};

namespace {

std::vector<const Element *> pointers(const ElementContainer &container)
{
    std::vector<const Element *> out;
    out.reserve(container.elements().size());
    for (const auto &e : container.elements())
        out.push_back(e.get());
    return out;
}

bool isPageVariable(const TextElement &text)
{
    return text.source() == TextElement::Source::SystemVariable
           && text.systemVariable() != TextElement::SystemVariable::PrintDateTime;
}

bool isDeferred(const Element &e)
{
    return e.anchoredToBottom() || e.stretchesWithParent();
}

constexpr double kMmPerPoint = 25.4 / 72.0;

// The visible framed boxes of a band and of its regions, in band coordinates.
void collectFrames(const ElementContainer &container, std::vector<CellFrame> &out)
{
    for (const auto &e : container.elements()) {
        if (!e->isVisible())
            continue;
        if (e->kind() == Element::Kind::Region) {
            collectFrames(static_cast<const Region &>(*e), out);
        } else if (e->kind() == Element::Kind::Shape) {
            const auto &shape = static_cast<const ShapeElement &>(*e);
            if (shape.border().isValid() && shape.borderWidthPt() > 0)
                out.push_back(CellFrame(e->rect(), shape.borderWidthPt() * kMmPerPoint));
        }
    }
}

} // namespace

LayoutPass::LayoutPass(PageModel &model, const QDateTime &generatedAt, const QString &pageDescription)
    : m_model(model), m_generatedAt(generatedAt), m_pageDescription(pageDescription),
      m_shapes(std::make_shared<TextShapes>())
{
    m_model.shapes = m_shapes;
}

LayoutPass::CellScope::CellScope(LayoutPass &pass, const Band &band)
    : m_pass(pass), m_saved(pass.m_cells), m_savedMargin(pass.m_cellMargin)
{
    m_pass.m_cells = nullptr;
    m_pass.m_cellMargin = band.cellTextMargin();
    if (band.cellTextMargin() <= 0)
        return;
    collectFrames(band, m_cells);
    if (band.sharesCellBorders())
        shareRules(m_cells);
    m_pass.m_cells = &m_cells;
}

LayoutPass::CellScope::~CellScope()
{
    m_pass.m_cells = m_saved;
    m_pass.m_cellMargin = m_savedMargin;
}

LayoutPass::MeasureScope::MeasureScope(LayoutPass &pass) : m_pass(pass), m_calcs(pass.m_calcs)
{
    ++m_pass.m_measuring;
}

LayoutPass::MeasureScope::~MeasureScope()
{
    --m_pass.m_measuring;
    m_pass.m_calcs = std::move(m_calcs);
}

const TextMetrics &LayoutPass::metrics(const FontSpec &font)
{
    return m_shapes->metrics(font);
}

double LayoutPass::sizeToFit(const FontSpec &font, const QString &text, double widthMm)
{
    // Widths grow almost in step with the size; hinting may add a little, so the
    // size steps down from the proportional guess until the text fits.
    constexpr double kStep = 0.05;
    constexpr double kSmallest = 4;
    FontSpec smaller = font;
    smaller.pointSize = std::floor(font.pointSize * widthMm / metrics(font).width(text) / kStep) * kStep;
    while (smaller.pointSize > kSmallest && metrics(smaller).width(text) > widthMm)
        smaller.pointSize -= kStep;
    return std::max(smaller.pointSize, kSmallest);
}

QString LayoutPass::textOf(const TextElement &text, ReportRun &run) const
{
    switch (text.source()) {
    case TextElement::Source::Caption:
        return text.caption();
    case TextElement::Source::Field: {
        const DataSource *source = text.dataSource() ? text.dataSource() : run.dataSource();
        if (!source)
            return QString();
        return DisplayFormat::text(source->value(text.field()), text.displayFormat(), text.blankWhenZero());
    }
    case TextElement::Source::Calc: {
        const auto it = m_calcs.find(&text);
        const double value = it == m_calcs.end() ? 0 : it->second.first;
        const bool whole = text.calc() == TextElement::Calc::Count || it == m_calcs.end() || it->second.second;
        const QVariant v = whole ? QVariant(qint64(std::llround(value))) : QVariant(value);
        return DisplayFormat::text(v, text.displayFormat(), text.blankWhenZero());
    }
    case TextElement::Source::SystemVariable:
        if (text.systemVariable() == TextElement::SystemVariable::PrintDateTime) {
            return DisplayFormat::dateTime(m_generatedAt, text.displayFormat().isEmpty()
                                                              ? QStringLiteral("dd/mm/yyyy hh:nn:ss")
                                                              : text.displayFormat());
        }
        return QString(); // written by finish()
    }
    return QString();
}

void LayoutPass::resetCalcs(const std::vector<const TextElement *> &calcs, const Group *group)
{
    for (const TextElement *calc : calcs) {
        if (!group || calc->resetGroup() == group)
            m_calcs[calc] = {0.0, true};
    }
}

void LayoutPass::updateCalcs(const std::vector<const TextElement *> &calcs, ReportRun &run)
{
    for (const TextElement *calc : calcs) {
        const DataSource *source = calc->dataSource() ? calc->dataSource() : run.dataSource();
        const QVariant value = source ? source->value(calc->field()) : QVariant();
        if (value.isNull())
            continue;
        auto &[total, whole] = m_calcs[calc];
        if (calc->calc() == TextElement::Calc::Count) {
            total += 1;
        } else {
            total += value.toDouble();
            whole = whole && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
        }
    }
}

LayoutPass::Placed LayoutPass::measureOne(const Element &element, double top, bool mayGrow, ReportRun &run)
{
    Placed p;
    p.element = &element;
    p.top = top;
    p.height = element.rect().height();
    p.left = element.rect().left();
    p.width = element.rect().width();
    switch (element.kind()) {
    case Element::Kind::Text: {
        const auto &text = static_cast<const TextElement &>(element);
        if (m_cells) {
            const auto [left, right] = textSpan(*m_cells, element.rect(), m_cellMargin);
            p.left = left;
            p.width = right - left;
        }
        const QString value = textOf(text, run);
        if (text.wrap() == TextElement::Wrap::None || isPageVariable(text)) {
            p.lines = QStringList{value};
            // A caption wider than the room its cell leaves prints smaller, clear of
            // the rules; a value prints whole at its size, as far into the margins on
            // one side as on the other.
            if (m_cells && !isPageVariable(text)) {
                const double needed = metrics(text.font()).width(value);
                if (needed > p.width && text.source() == TextElement::Source::Caption) {
                    p.pointSize = sizeToFit(text.font(), value, p.width);
                } else if (needed > p.width) {
                    p.left -= (needed - p.width) / 2;
                    p.width = needed;
                }
            }
            break;
        }
        const TextMetrics &m = metrics(text.font());
        p.lines = m.wrap(value, p.width, text.wrap() == TextElement::Wrap::AnyCharacter);
        const double needed = p.lines.size() * m.lineHeight();
        if (text.stretches() && mayGrow) {
            p.height = std::max(p.height, needed);
        } else {
            const auto fit = std::max<qsizetype>(1, qsizetype(std::floor((p.height + kEpsilon) / m.lineHeight())));
            if (p.lines.size() > fit)
                p.lines = p.lines.mid(0, fit);
        }
        break;
    }
    case Element::Kind::Region: {
        const auto &region = static_cast<const Region &>(element);
        const auto children = pointers(region);
        Block block = measure(children, element.rect().top(), element.rect().height(), mayGrow, run,
                              Strips::of(children, element.rect().top()));
        p.height = block.height;
        p.children = std::move(block.items);
        break;
    }
    default:
        break;
    }
    return p;
}

LayoutPass::Block LayoutPass::measure(const std::vector<const Element *> &elements, double originTop,
                                      double designHeight, bool mayGrow, ReportRun &run, const Strips &strips)
{
    Block block;
    block.items.reserve(elements.size());
    auto find = [&block](const Element *e) -> const Placed * {
        for (const Placed &p : block.items) {
            if (p.element == e)
                return &p;
        }
        return nullptr;
    };
    double growth = 0;
    for (const Element *e : elements) {
        const double designTop = e->rect().top() - originTop;
        const double shiftedTop = designTop - strips.shift(designTop);
        const Placed *ref = e->placedBelow() ? find(e->placedBelow()) : nullptr;
        const double refEnd = ref ? ref->top + ref->height : 0;
        if (!e->isVisible()) {
            Placed p;
            p.element = e;
            p.shown = false;
            p.top = ref ? refEnd + (e->givesBackSpace() ? 0 : e->gap()) : shiftedTop;
            p.height = e->givesBackSpace() ? 0 : e->rect().height();
            p.designBottom = shiftedTop + e->rect().height();
            block.items.push_back(std::move(p));
            continue;
        }
        Placed p = measureOne(*e, ref ? refEnd + e->gap() : shiftedTop, mayGrow, run);
        p.designBottom = shiftedTop + e->rect().height();
        if (!isDeferred(*e))
            growth = std::max(growth, p.top + p.height - p.designBottom);
        block.items.push_back(std::move(p));
    }
    if (!mayGrow)
        growth = 0;
    block.height = designHeight - strips.total() + growth;
    for (Placed &p : block.items) {
        if (p.element->anchoredToBottom())
            p.top += growth;
        else if (p.element->stretchesWithParent())
            p.height += growth;
    }
    return block;
}

void LayoutPass::emit(const Block &block, int page, double x, double y)
{
    for (const Placed &item : block.items)
        emit(item, page, x, y);
}

// Emits a band's block; the framed boxes it adds to the page share the rules of
// their joins when the band asks for it.
void LayoutPass::emitCells(const Band &band, const Block &block, int page, double x, double y)
{
    const qsizetype first = page >= 0 && !measuring() ? m_model.pages[page].boxes.size() : 0;
    emit(block, page, x, y);
    if (!band.sharesCellBorders() || page < 0 || measuring())
        return;
    QVector<BoxItem> &boxes = m_model.pages[page].boxes;
    std::vector<CellFrame> cells;
    std::vector<qsizetype> index;
    for (qsizetype i = first; i < boxes.size(); ++i) {
        if (boxes[i].border.isValid() && boxes[i].borderWidthPt > 0) {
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
        const double textLeft = x + item.left;
        TextRun run;
        run.font = text.font();
        if (item.pointSize > 0)
            run.font.pointSize = item.pointSize;
        run.color = text.color();
        run.alignment = text.alignment();
        if (isPageVariable(text)) {
            run.rect = QRectF(textLeft, top, item.width, item.height);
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
        run.alignment = (text.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        double first = top;
        const double spare = item.height - item.lines.size() * lineHeight;
        if (text.alignment() & Qt::AlignVCenter)
            first += spare / 2;
        else if (text.alignment() & Qt::AlignBottom)
            first += spare;
        for (qsizetype i = 0; i < item.lines.size(); ++i) {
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
        for (const Placed &child : item.children)
            emit(child, page, x, top);
        break;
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

void LayoutPass::printBand(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline)
{
    if (!m_sink || measuring()) {
        printBandAt(band, flow, run, groupOutline);
        return;
    }
    // A band that runs over pages may still draw on the page it began on (what
    // stretches with it), and so may the bands around it: a page is finished once the
    // outermost band printing on it is.
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    {
        const Depth depth(m_printing);
        printBandAt(band, flow, run, groupOutline);
    }
    if (m_printing == 0)
        handOver(int(m_model.pages.size()) - 1);
}

void LayoutPass::handOver(int end)
{
    for (; m_handed < end; ++m_handed) {
        QList<qsizetype> numbered;
        for (const PageVariable &v : m_pageVariables) {
            if (v.page == m_handed)
                numbered.append(v.text);
        }
        Page &page = m_model.pages[m_handed];
        Page left;
        left.size = page.size;
        m_sink->page(m_handed, std::exchange(page, left), numbered);
    }
}

void LayoutPass::printBandAt(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline)
{
    run.reposition();
    if (band.beforePrint()) {
        band.beforePrint()();
        run.reposition();
    }
    if (!band.isVisible()) {
        // A group whose header is hidden still starts here.
        addOutline({groupOutline}, flow.page(), flow.y());
        return;
    }
    if (band.startsNewPage() && !flow.atTop())
        flow.breakPage();
    const CellScope cells(*this, band);

    const auto all = pointers(band);
    const bool flowing = std::any_of(all.begin(), all.end(), [](const Element *e) {
        return e->kind() == Element::Kind::SubReport && e->isVisible();
    });
    if (flowing) {
        printFlowingBand(band, flow, run, groupOutline);
        if (band.endsPage())
            flow.breakPage();
        return;
    }
    const Strips strips = Strips::of(all, 0);
    Block block = measure(all, 0, band.height(), band.mayGrow(), run, strips);
    if (flow.y() + block.height > flow.bottom() + kEpsilon && !flow.atTop()) {
        flow.breakArea();
        block = measure(all, 0, band.height(), band.mayGrow(), run, strips); // the break may change what prints
    }
    addOutline({groupOutline, &band.outlineCaption()}, flow.page(), flow.y());
    emitCells(band, block, flow.page(), flow.left(), flow.y());
    flow.advanceTo(flow.y() + block.height);
    if (band.endsPage())
        flow.breakPage();
}

// A band holding sub-reports: its other elements print where the band starts, the
// sub-reports run on (possibly over columns and pages), elements placed below them
// follow where they end, and the band ends below the last of them.
void LayoutPass::printFlowingBand(Band &band, Flow &flow, ReportRun &run,
                                  const std::function<QString()> *groupOutline)
{
    const auto all = pointers(band);
    const size_t n = all.size();
    auto indexOf = [&all](const Element *e) {
        return size_t(std::find(all.begin(), all.end(), e) - all.begin());
    };
    std::vector<bool> dependent(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Element *e = all[i];
        dependent[i] = e->kind() == Element::Kind::SubReport
                       || (e->placedBelow() && indexOf(e->placedBelow()) < i && dependent[indexOf(e->placedBelow())]);
    }
    std::vector<const Element *> fixed;
    for (size_t i = 0; i < n; ++i) {
        if (!dependent[i] && !isDeferred(*all[i]))
            fixed.push_back(all[i]);
    }
    const Strips strips = Strips::of(all, 0);
    const double ownHeight = band.height() - strips.total();
    auto shiftedTop = [&strips](const Element *e) { return e->rect().top() - strips.shift(e->rect().top()); };

    Block block = measure(fixed, 0, band.height(), band.mayGrow(), run, strips);
    double need = 0;
    for (const Placed &p : block.items)
        need = std::max(need, p.top + p.height);
    for (size_t i = 0; i < n; ++i) {
        if (dependent[i] && !all[i]->placedBelow() && all[i]->isVisible())
            need = std::max(need, shiftedTop(all[i]));
    }
    if (flow.y() + need > flow.bottom() + kEpsilon && !flow.atTop()) {
        flow.breakArea();
        block = measure(fixed, 0, band.height(), band.mayGrow(), run, strips);
    }
    const int startPage = flow.page();
    const double startX = flow.left();
    const double startY = flow.y();
    addOutline({groupOutline, &band.outlineCaption()}, startPage, startY);
    emitCells(band, block, startPage, startX, startY);

    struct End
    {
        int page;
        double y;
    };
    std::vector<End> ends(n, End{startPage, startY});
    for (const Placed &p : block.items)
        ends[indexOf(p.element)] = {startPage, startY + p.top + p.height};
    int lastPage = startPage;
    double lastBottom = startY + block.height;
    auto reach = [&](int page, double y) {
        if (page > lastPage) {
            lastPage = page;
            lastBottom = y;
        } else if (page == lastPage) {
            lastBottom = std::max(lastBottom, y);
        }
    };
    // Moving on from an area that holds nothing of the band yet (and nothing but
    // repeated headers before it) would only leave that area empty: a page with
    // nothing between its header and footer. What does not fit there runs on.
    struct Where
    {
        bool any = false;
        int page = 0;
        double left = 0;
    };
    Where printedAt;
    auto printed = [&](int page) {
        if (page == flow.page())
            printedAt = {true, page, flow.left()};
    };
    auto areaEmpty = [&] {
        return flow.atTop() && !(printedAt.any && printedAt.page == flow.page() && printedAt.left == flow.left());
    };
    if (std::any_of(block.items.begin(), block.items.end(), [](const Placed &p) { return p.shown; }))
        printed(startPage);

    for (size_t i = 0; i < n; ++i) {
        if (!dependent[i])
            continue;
        const Element *e = all[i];
        const double padding = ownHeight - (shiftedTop(e) + e->rect().height());
        const bool follows = e->placedBelow() != nullptr;
        const End ref = follows ? ends[indexOf(e->placedBelow())] : End{startPage, startY};
        End start = follows ? End{ref.page, ref.y + e->gap()} : End{startPage, startY + shiftedTop(e)};
        if (start.page != flow.page())
            start = {flow.page(), flow.y()};
        if (!e->isVisible()) {
            if (e->givesBackSpace())
                ends[i] = follows ? ref : start;
            else
                ends[i] = {start.page, start.y + e->rect().height()};
            reach(ends[i].page, ends[i].y + padding);
            continue;
        }
        if (e->kind() == Element::Kind::SubReport) {
            auto &sub = static_cast<SubReport &>(*band.elements()[i]);
            if (sub.keepsTogether() && !areaEmpty()) {
                const double height = measureSubReport(sub);
                if (start.y + height > flow.bottom() + kEpsilon && height <= flow.freshHeight() + kEpsilon) {
                    flow.breakArea();
                    start = {flow.page(), flow.y()};
                }
            }
            if (sub.report().beforePrint())
                sub.report().beforePrint()();
            const int pageBefore = flow.page();
            ReportRun child(*this, sub.report(), flow, e->rect().left(), e->rect().width(), measuring());
            child.run(start.y, !areaEmpty());
            ends[i] = {flow.page(), child.endY()};
            if (flow.page() != pageBefore || child.endY() > start.y + kEpsilon)
                printed(flow.page());
        } else {
            Placed p = measureOne(*e, 0, band.mayGrow(), run);
            if (start.y + p.height > flow.bottom() + kEpsilon && !areaEmpty()) {
                flow.breakArea();
                start = {flow.page(), flow.y()};
            }
            emit(p, flow.page(), flow.left(), start.y);
            printed(flow.page());
            ends[i] = {flow.page(), start.y + p.height};
        }
        reach(ends[i].page, ends[i].y + padding);
    }

    // Elements that follow the band's bottom or stretch with it.
    const double growth = lastPage == startPage ? std::max(0.0, lastBottom - (startY + ownHeight)) : 0;
    for (size_t i = 0; i < n; ++i) {
        const Element *e = all[i];
        if (dependent[i] || !isDeferred(*e) || !e->isVisible())
            continue;
        Placed p = measureOne(*e, 0, band.mayGrow(), run);
        if (e->anchoredToBottom()) {
            const double fromBottom = ownHeight - shiftedTop(e);
            double top = lastBottom - fromBottom;
            if (lastPage != startPage)
                top = std::max(top, flow.y());
            if (top + p.height > flow.bottom() + kEpsilon && !areaEmpty()) {
                flow.breakArea();
                top = flow.y();
            }
            emit(p, flow.page(), flow.left(), top);
            printed(flow.page());
            reach(flow.page(), top + fromBottom);
        } else {
            p.height += growth;
            emit(p, startPage, startX, startY + shiftedTop(e));
        }
    }
    flow.advanceTo(lastPage == flow.page() ? lastBottom : flow.y());
}

double LayoutPass::measureSubReport(SubReport &subReport)
{
    MeasureScope scope(*this);
    MeasureFlow strip(subReport.rect().width());
    if (subReport.report().beforePrint())
        subReport.report().beforePrint()();
    ReportRun child(*this, subReport.report(), strip, 0, subReport.rect().width(), true);
    child.run(0);
    return child.endY();
}

void LayoutPass::finish()
{
    const int count = int(m_model.pages.size());
    if (m_sink)
        handOver(count);
    QVector<PageText> numbers;
    for (const PageVariable &v : m_pageVariables) {
        QString text;
        switch (v.variable) {
        case TextElement::SystemVariable::PageNumber: text = QString::number(v.page + 1); break;
        case TextElement::SystemVariable::PageCount: text = QString::number(count); break;
        case TextElement::SystemVariable::PageNofM:
            text = m_pageDescription.arg(v.page + 1).arg(count);
            break;
        case TextElement::SystemVariable::PrintDateTime: break;
        }
        if (m_sink)
            numbers.append(PageText{v.page, v.text, text});
        else
            m_model.pages[v.page].texts[v.text].text = text;
    }
    m_pageVariables.clear();
    if (m_sink)
        m_sink->pageNumbers(numbers);
}

} // namespace reporting
