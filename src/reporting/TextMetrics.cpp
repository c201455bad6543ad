#include "TextMetrics.h"

#include <QImage>

namespace reporting {

namespace {

constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerDot = 25.4 / kMeasureDpi;

// A paint device that only carries the measuring resolution.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

TextMetrics::TextMetrics(const FontSpec &spec)
    : m_metrics(font(spec), &measureDevice())
{
}

QFont TextMetrics::font(const FontSpec &spec, double pointScale)
{
    QFont f(spec.family);
    f.setPointSizeF(spec.pointSize * pointScale);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double TextMetrics::width(const QString &text) const
{
    return m_metrics.horizontalAdvance(text) * kMmPerDot;
}

double TextMetrics::lineHeight() const
{
    return m_metrics.lineSpacing() * kMmPerDot;
}

double TextMetrics::ascent() const
{
    return m_metrics.ascent() * kMmPerDot;
}

} // namespace reporting
