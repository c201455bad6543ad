/*
 * Works out what a band's elements come to before they are drawn: their texts, their line breaks,
 * and the heights of the elements and the band. Space given back by hidden elements is taken out
 * first, then each element is measured at its shifted place, and the band's growth is settled
 * last, since elements tied to its bottom depend on it. Regions go through the same steps as
 * bands, one level down. Tops are relative to the parent's top, so the result does not depend on
 * where it is drawn.
 */
#include "LayoutPass_p.h"

#include "Band.h"
#include "DataSource.h"
#include "DisplayFormat.h"
#include "Flow_p.h"
#include "Region.h"
#include "Report.h"
#include "ReportRun_p.h"
#include "Rules_p.h"
#include "ShapeElement.h"
#include "SubReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace reporting {

// Finds the strips of height that hidden elements give up and no visible element occupies. A
// hidden element from 10 to 30 beside a visible one from 15 to 20 gives two strips, 10 to 15 and
// 20 to 30. Strips do not overlap, so shift() and total() can simply add them up.
LayoutPass::Strips LayoutPass::Strips::of(const std::vector<const Element *> &elements, double originTop)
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

std::vector<std::pair<double, double>> LayoutPass::Strips::merged(std::vector<std::pair<double, double>> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> out;
    for (const auto &s : spans) {
        // The larger end is kept because a span can lie inside the one before it: 0 to 10, 2 to 5
        // and 10 to 12 become 0 to 12.
        if (!out.empty() && s.first <= out.back().second)
            out.back().second = std::max(out.back().second, s.second);
        else
            out.push_back(s);
    }
    return out;
}

// How much is taken out above y; a y inside a strip lands on the strip's top. With strips 10 to 15
// and 20 to 30 taken out, y 25 shifts by 5 + 5 to 15, and y 40 by 5 + 10 to 25.
double LayoutPass::Strips::shift(double y) const
{
    double total = 0;
    for (const auto &[top, bottom] : removed) {
        if (top < y)
            total += std::min(y, bottom) - top;
    }
    return total;
}

double LayoutPass::Strips::total() const
{
    double sum = 0;
    for (const auto &[top, bottom] : removed)
        sum += bottom - top;
    return sum;
}

namespace {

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
    // The pass now points into this scope, which must therefore live as long as the band is being
    // measured; the destructor puts back the cells of the band around it.
    m_pass.m_cells = &m_cells;
}

LayoutPass::CellScope::~CellScope()
{
    m_pass.m_cells = m_saved;
    m_pass.m_cellMargin = m_savedMargin;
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
    // The caller passes only text wider than the room, so the guess is below the font's size. Text
    // of 10 pt that is 42 mm wide, put into 26 mm, gives 6.19, cut to 6.15.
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
        // Whole totals, and a total with no entry yet, go to the format as integers; others keep
        // their fraction.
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

// Measures one element at the given top. Only texts and regions can come out different from the
// design here; other kinds keep their rectangle and stretch, if at all, in the caller.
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
                    // For 26 mm of text in 20 mm of room, the left edge moves out by 3 and the
                    // width becomes 26.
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
            // Only whole lines that fit are kept, but at least one: a height of 12 with lines of 5
            // keeps two.
            const auto fit = std::max<qsizetype>(1, qsizetype(std::floor((p.height + kEpsilon) / m.lineHeight())));
            if (p.lines.size() > fit)
                p.lines = p.lines.mid(0, fit);
        }
        break;
    }
    case Element::Kind::Region: {
        const auto &region = static_cast<const Region &>(element);
        const auto children = pointers(region);
        // The region's own top is the origin here. Its height comes back smaller when children
        // give back their space and larger when they grow.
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

// Places the elements in order, noting the largest amount by which one ends below its design
// bottom, then applies that to the band and to the elements tied to its bottom. A text from 0 to
// 10 that grows to 16 gives 6: a band of 20 becomes 26, and an element anchored at 15 moves to 21.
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
        // Finds only elements placed already; one that follows a later element is placed by the
        // design instead.
        const Placed *ref = e->placedBelow() ? find(e->placedBelow()) : nullptr;
        const double refEnd = ref ? ref->top + ref->height : 0;
        if (!e->isVisible()) {
            Placed p;
            p.element = e;
            p.shown = false;
            // Giving back its space drops the element's gap too, so the next follower keeps only
            // its own gap from ref.
            p.top = ref ? refEnd + (e->givesBackSpace() ? 0 : e->gap()) : shiftedTop;
            p.height = e->givesBackSpace() ? 0 : e->rect().height();
            p.designBottom = shiftedTop + e->rect().height();
            block.items.push_back(std::move(p));
            continue;
        }
        Placed p = measureOne(*e, ref ? refEnd + e->gap() : shiftedTop, mayGrow, run);
        p.designBottom = shiftedTop + e->rect().height();
        // Deferred elements take their place or height from the growth, so they have no part in
        // setting it.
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

double LayoutPass::measureSubReport(SubReport &subReport)
{
    // Keeps the child run from drawing and undoes the totals it adds up, so it must outlive that
    // run.
    MeasureScope scope(*this);
    MeasureFlow strip(subReport.rect().width());
    if (subReport.report().beforePrint())
        subReport.report().beforePrint()();
    ReportRun child(*this, subReport.report(), strip, 0, subReport.rect().width(), true);
    child.run(0);
    // The run started at 0, so where it ends is its height.
    return child.endY();
}

} // namespace reporting
