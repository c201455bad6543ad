/*
 * Shapes text at 1200 dots to the inch and gives its lengths in millimetres. Widths, single lines
 * and wrap's test for text that already fits share one cache of shaped lines; wrap keeps its
 * results in a second. The const methods change both caches without a lock, so one object must not
 * serve two threads at once.
 */
#include "TextMetrics.h"

#include <QImage>
#include <QTextLayout>

namespace reporting {

namespace {

constexpr double kMmPerDot = 25.4 / TextMetrics::kMeasureDpi;

// A paint device that only carries the measuring resolution.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // QImage takes whole dots per metre: 1200 / 0.0254 = 47244.09 becomes 47244.
        const int dotsPerMeter = qRound(TextMetrics::kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

const QPaintDevice *TextMetrics::measuringDevice()
{
    return &measureDevice();
}

// m_font must stay declared before m_metrics, which is built from it.
TextMetrics::TextMetrics(const FontSpec &fontSpec)
    : m_font(font(fontSpec)), m_metrics(m_font, &measureDevice())
{
}

QFont TextMetrics::font(const FontSpec &fontSpec, double pointScale)
{
    QFont f(fontSpec.family);
    f.setPointSizeF(fontSpec.pointSize * pointScale);
    f.setBold(fontSpec.bold);
    f.setItalic(fontSpec.italic);
    f.setUnderline(fontSpec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const ShapedLine &TextMetrics::shaped(const QString &text) const
{
    if (const ShapedLine *known = m_lines.find(text))
        return *known;
    return m_lines.insert(text, ShapedLine::shape(m_font, text, &measureDevice()));
}

ShapedLine TextMetrics::line(const QString &text) const
{
    // Returns a copy, since the reference from shaped() may end when another text is shaped.
    return shaped(text);
}

double TextMetrics::advanceDots(const QString &text) const
{
    return shaped(text).advance;
}

double TextMetrics::width(const QString &text) const
{
    return advanceDots(text) * kMmPerDot;
}

QStringList TextMetrics::wrap(const QString &text, double widthMm, bool anyCharacter) const
{
    const WrapKey key{text, widthMm, anyCharacter};
    if (const QStringList *known = m_wraps.find(key))
        return *known;

    QString normalized = text;
    // Pairs go first: replacing a lone \r earlier would turn \r\n into two breaks and add an empty
    // line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = normalized.split(u'\n');
    const double widthDots = widthMm / kMmPerDot;
    QTextOption option;
    option.setWrapMode(anyCharacter ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);

    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        // A paragraph that fits is kept whole, trailing spaces included, and needs no second
        // layout.
        if (paragraph.isEmpty() || advanceDots(paragraph) <= widthDots) {
            lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, m_font, &measureDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides where this line ends, so it must be set before the next
            // createLine().
            line.setLineWidth(widthDots);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(u' '))
                part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
    }
    m_wraps.insert(key, lines);
    return lines;
}

double TextMetrics::lineHeight() const
{
    return m_metrics.lineSpacing() * kMmPerDot;
}

double TextMetrics::ascent() const
{
    return m_metrics.ascent() * kMmPerDot;
}

const TextMetrics &TextShapes::metrics(const FontSpec &font)
{
    for (const auto &[cached, metrics] : m_metrics) {
        if (cached == font)
            return metrics;
    }
    m_metrics.emplace_back(font, TextMetrics(font));
    return m_metrics.back().second;
}

} // namespace reporting
