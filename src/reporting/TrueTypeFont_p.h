#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QVector>

#include <optional>

namespace reporting::pdfdocument {

// A TrueType font as a PDF embeds it: its metrics in thousandths of the em, and the
// font program cut down to the glyphs a document uses. The cut keeps every glyph's
// number (the glyphs not used are left empty), so a document's glyph numbers are the
// font's own.
class TrueTypeFont
{
public:
    // Nothing when the font has no TrueType outlines or its licence does not allow
    // embedding it.
    static std::optional<TrueTypeFont> from(const QRawFont &font);

    QByteArray postScriptName() const { return m_postScriptName; }
    int glyphCount() const { return m_glyphCount; }
    double advance(quint32 glyph) const; // thousandths of the em
    double ascent() const { return thousandths(m_ascent); }
    double descent() const { return thousandths(m_descent); }
    double capHeight() const { return thousandths(m_capHeight); }
    double italicAngle() const { return m_italicAngle; }
    QVector<double> boundingBox() const; // left, bottom, right, top
    bool fixedPitch() const { return m_fixedPitch; }

    // The font program with only the given glyphs (and the parts of composite glyphs
    // they are made of) drawn; used[g] tells whether glyph g is.
    QByteArray subset(const std::vector<bool> &used) const;

private:
    double thousandths(int units) const { return units * 1000.0 / m_unitsPerEm; }
    QByteArray table(const char *tag) const;

    QRawFont m_font;
    QByteArray m_postScriptName;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    int m_bbox[4] = {0, 0, 0, 0};
    double m_italicAngle = 0;
    bool m_fixedPitch = false;
    bool m_longOffsets = false;
    QByteArray m_loca;
    QByteArray m_glyf;
    QByteArray m_hmtx;
    int m_hMetrics = 0;
};

} // namespace reporting::pdfdocument
