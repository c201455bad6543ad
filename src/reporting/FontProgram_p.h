#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QVector>

#include <optional>
#include <vector>

namespace reporting::pdfdocument {

// An OpenType font as a PDF embeds it: its metrics in thousandths of the em, and the
// font program cut down to the glyphs a document uses. The cut keeps every glyph's
// number (the glyphs not used are left empty), so a document's glyph numbers are the
// font's own. It keeps the tables it needs as plain bytes, not Qt's font object (which
// belongs to the thread that made it): made where the texts are shaped, it is used
// where the file is written.
class FontProgram
{
public:
    // How the glyphs are drawn: TrueType quadratic outlines (a "glyf" table) or
    // PostScript ones in a Compact Font Format table ("CFF ").
    enum class Outlines { TrueType, Cff };

    // Nothing when the font has neither kind of outlines (a Type 1 file, bitmaps, a
    // variable CFF2 font) or its licence does not allow embedding it.
    static std::optional<FontProgram> from(const QRawFont &font);

    Outlines outlines() const { return m_outlines; }
    QByteArray postScriptName() const { return m_postScriptName; }
    int glyphCount() const { return m_glyphCount; }
    double advance(quint32 glyph) const; // thousandths of the em
    double ascent() const { return thousandths(m_ascent); }
    double descent() const { return thousandths(m_descent); }
    double capHeight() const { return thousandths(m_capHeight); }
    double italicAngle() const { return m_italicAngle; }
    QVector<double> boundingBox() const; // left, bottom, right, top
    bool fixedPitch() const { return m_fixedPitch; }

    // The font program as an OpenType file with only the given glyphs (and the parts
    // of composite glyphs they are made of) drawn, and glyph 0, drawn for a missing
    // character; used[g] tells whether glyph g is. Empty when the cut fails.
    QByteArray subset(const std::vector<bool> &used) const;

private:
    double thousandths(int units) const { return units * 1000.0 / m_unitsPerEm; }

    std::vector<std::pair<const char *, QByteArray>> m_tables; // the tables a PDF reader draws with
    Outlines m_outlines = Outlines::TrueType;
    QByteArray m_postScriptName;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    int m_bbox[4] = {0, 0, 0, 0};
    double m_italicAngle = 0;
    bool m_fixedPitch = false;
    QByteArray m_hmtx;
    int m_hMetrics = 0;
};

} // namespace reporting::pdfdocument
