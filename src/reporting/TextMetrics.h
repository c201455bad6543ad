#pragma once

#include "PageModel.h"
#include "ShapedLine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>

namespace reporting {

// Measures text in millimetres with the metrics of the real font, so that the lines
// layout breaks are the lines the painters draw. Measuring happens at a high
// resolution without hinting, which gives the font's design widths: the same widths
// a PDF uses and that screen and printer follow up to rounding.
// A report repeats the same texts on most rows (codes, lists of destinations): each
// distinct text is measured, and broken at each width, once per TextMetrics.
class TextMetrics
{
public:
    explicit TextMetrics(const FontSpec &fontSpec);

    // The Qt font for a font description, its size scaled by pointScale (painters use the scale
    // to draw at any zoom on any device).
    static QFont font(const FontSpec &fontSpec, double pointScale = 1.0);
    // The device texts are measured on: kMeasureDpi dots to the inch, no hinting.
    static const QPaintDevice *measuringDevice();
    static constexpr double kMeasureDpi = 1200.0;

    double width(const QString &text) const;  // advance of one line, mm
    // Breaks text into lines no wider than widthMm: at word boundaries (a word too
    // long for a line breaks anywhere) or at any character. Line breaks in the text
    // are kept, empty lines included; spaces at a break are dropped.
    QStringList wrap(const QString &text, double widthMm, bool anyCharacter) const;
    double lineHeight() const;                // distance between two lines, mm
    double ascent() const;
    // The text shaped as one line on the measuring device, as drawText lays it out;
    // its advance is the width measured.
    const ShapedLine &line(const QString &text) const;

private:
    double advanceDots(const QString &text) const;

    struct WrapKey
    {
        QString text;
        double widthMm;
        bool anyCharacter;
        bool operator==(const WrapKey &) const = default;
        friend size_t qHash(const WrapKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.widthMm, key.anyCharacter);
        }
    };

    QFont m_font;
    QFontMetricsF m_metrics;
    mutable QHash<QString, ShapedLine> m_lines;
    mutable QHash<WrapKey, QStringList> m_wraps;
};

// The metrics of the fonts of one laid-out report, kept with its pages
// (PageModel::shapes): a painter drawing at the measuring resolution takes each text
// as it was shaped to be measured rather than shaping it again.
class TextShapes
{
public:
    const TextMetrics &metrics(const FontSpec &font);

private:
    // A deque: the metrics handed out stay where they are when another font is added.
    std::deque<std::pair<FontSpec, TextMetrics>> m_metrics;
};

} // namespace reporting
