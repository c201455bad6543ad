#pragma once

#include "PageModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace reporting {

// Measures text in millimetres with the metrics of the real font, so that the lines
// layout breaks are the lines the painters draw. Measuring happens at a high
// resolution without hinting, which gives the font's design widths: the same widths
// a PDF uses and that screen and printer follow up to rounding.
class TextMetrics
{
public:
    explicit TextMetrics(const FontSpec &fontSpec);

    // The Qt font for a font description, its size scaled by pointScale (painters use the scale
    // to draw at any zoom on any device).
    static QFont font(const FontSpec &fontSpec, double pointScale = 1.0);

    double width(const QString &text) const;  // advance of one line, mm
    // Breaks text into lines no wider than widthMm: at word boundaries (a word too
    // long for a line breaks anywhere) or at any character. Line breaks in the text
    // are kept, empty lines included; spaces at a break are dropped.
    QStringList wrap(const QString &text, double widthMm, bool anyCharacter) const;
    double lineHeight() const;                // distance between two lines, mm
    double ascent() const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
};

} // namespace reporting
