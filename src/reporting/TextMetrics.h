#pragma once

#include "PageModel.h"
#include "ShapedLine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <utility>

namespace reporting {

// Measures text in millimetres with the metrics of the real font, so that the lines
// layout breaks are the lines the painters draw. Measuring happens at a high
// resolution without hinting, which gives the font's design widths: the same widths
// a PDF uses and that screen and printer follow up to rounding.
// A report repeats the same texts on most rows (codes, lists of destinations): a text
// is measured, and broken at each width, once while it keeps coming back. Most texts
// of a long report come once (every carcass number): only the texts met lately are
// kept, so what a TextMetrics holds stays the same however many pages there are.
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
    ShapedLine line(const QString &text) const;

private:
    double advanceDots(const QString &text) const;
    // The shapes kept: the reference holds until another text is shaped.
    const ShapedLine &shaped(const QString &text) const;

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

    // The values of the keys met lately: those of the last kKept keys put in, and of
    // the kKept before them, which move back in when met again.
    template <typename Key, typename Value>
    class Recent
    {
    public:
        static constexpr qsizetype kKept = 2048;
        const Value *find(const Key &key)
        {
            if (const auto it = m_current.constFind(key); it != m_current.cend())
                return &*it;
            const auto it = m_older.find(key);
            if (it == m_older.end())
                return nullptr;
            Value value = std::move(*it);
            m_older.erase(it);
            return &insert(key, std::move(value));
        }
        // The reference holds until the next insert.
        const Value &insert(const Key &key, Value value)
        {
            if (m_current.size() >= kKept)
                m_older = std::exchange(m_current, {});
            return *m_current.insert(key, std::move(value));
        }

    private:
        QHash<Key, Value> m_current, m_older;
    };

    QFont m_font;
    QFontMetricsF m_metrics;
    mutable Recent<QString, ShapedLine> m_lines;
    mutable Recent<WrapKey, QStringList> m_wraps;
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
