#include "Rules_p.h"

#include <algorithm>
#include <vector>

namespace reporting {

namespace {

// Horizontal and vertical rules that touch or overlap on one line become one rule:
// the same ink, written once. The cells of a table row each draw their own piece of
// the rule under the row.
QVector<QLineF> joined(const QVector<QLineF> &lines)
{
    struct Span
    {
        bool vertical;
        double at, from, to;
        auto operator<=>(const Span &) const = default;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(lines.size()));
    QVector<QLineF> out;
    for (const QLineF &line : lines) {
        if (line.y1() == line.y2())
            spans.push_back({false, line.y1(), qMin(line.x1(), line.x2()), qMax(line.x1(), line.x2())});
        else if (line.x1() == line.x2())
            spans.push_back({true, line.x1(), qMin(line.y1(), line.y2()), qMax(line.y1(), line.y2())});
        else
            out.append(line);
    }
    std::sort(spans.begin(), spans.end());
    // Ends computed from different cells may differ in the last bits.
    constexpr double kTouch = 1e-6;
    const auto add = [&out](const Span &span) {
        out.append(span.vertical ? QLineF(span.at, span.from, span.at, span.to)
                                 : QLineF(span.from, span.at, span.to, span.at));
    };
    for (size_t i = 0; i < spans.size();) {
        Span span = spans[i++];
        while (i < spans.size() && spans[i].vertical == span.vertical && spans[i].at == span.at
               && spans[i].from <= span.to + kTouch)
            span.to = qMax(span.to, spans[i++].to);
        add(span);
    }
    return out;
}

// Rules of one pen gathered and drawn in one call. Rules of one colour and width
// may be drawn in any order.
class Rules
{
public:
    explicit Rules(RuleDrawer draw) : m_draw(std::move(draw)) {}
    ~Rules() { flush(); }

    void box(const QColor &color, double width, const QRectF &r)
    {
        use(color, width);
        m_boxes.append(r);
    }
    // A side of a box: square caps close the corners where two drawn sides meet.
    void side(const QColor &color, double width, const QLineF &line)
    {
        use(color, width);
        m_sides.append(line);
    }
    // A line of its own ends where it is drawn.
    void line(const QColor &color, double width, const QLineF &line)
    {
        use(color, width);
        m_lines.append(line);
    }

    void flush()
    {
        if (m_boxes.isEmpty() && m_sides.isEmpty() && m_lines.isEmpty())
            return;
        m_draw(RulePen{m_color, m_width}, m_boxes, joined(m_lines), joined(m_sides));
        m_boxes.clear();
        m_sides.clear();
        m_lines.clear();
    }

private:
    void use(const QColor &color, double width)
    {
        if (color != m_color || width != m_width) {
            flush();
            m_color = color;
            m_width = width;
        }
    }

    RuleDrawer m_draw;
    QColor m_color;
    double m_width = 0;
    QVector<QRectF> m_boxes;
    QVector<QLineF> m_sides;
    QVector<QLineF> m_lines;
};

} // namespace

void drawBoxesAndLines(const Page &page, double unitsPerMm, const FillDrawer &fill, const RuleDrawer &draw)
{
    Rules rules(draw);
    for (const BoxItem &box : page.boxes) {
        const QRectF r = scaled(box.rect, unitsPerMm);
        if (box.fill.isValid()) {
            rules.flush();
            fill(r, box.fill);
        }
        if (!box.border.isValid() || box.borderWidthPt <= 0 || !box.edges)
            continue;
        const double width = box.borderWidthPt * kMmPerPoint * unitsPerMm;
        if (box.edges == BoxItem().edges) {
            rules.box(box.border, width, r);
            continue;
        }
        if (box.edges & Qt::TopEdge)
            rules.side(box.border, width, QLineF(r.topLeft(), r.topRight()));
        if (box.edges & Qt::BottomEdge)
            rules.side(box.border, width, QLineF(r.bottomLeft(), r.bottomRight()));
        if (box.edges & Qt::LeftEdge)
            rules.side(box.border, width, QLineF(r.topLeft(), r.bottomLeft()));
        if (box.edges & Qt::RightEdge)
            rules.side(box.border, width, QLineF(r.topRight(), r.bottomRight()));
    }
    for (const LineItem &line : page.lines)
        rules.line(line.color, line.widthPt * kMmPerPoint * unitsPerMm, QLineF(line.from * unitsPerMm, line.to * unitsPerMm));
}

} // namespace reporting
