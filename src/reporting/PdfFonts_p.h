#pragma once

#include "FontProgram_p.h"
#include "PdfObjects_p.h"

#include <QString>
#include <QVector>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace reporting::pdfdocument {

// The font is not one this writer can embed, or not as the text asks for it: the
// caller paints the document another way.
struct NotEmbeddable
{
};

// A font of the document: the glyphs its pages used, and the characters each glyph
// stands for (what a reader copies or searches).
struct PdfFont
{
    FontProgram program;
    int object = 0;          // the font dictionary the pages point at, written at the end
    std::string resource;    // "/F1"
    std::vector<bool> used;
    std::map<quint32, QString> characters;
};

// The fonts of one document, each embedded once, as a composite font of its glyph
// numbers, when every page has said which glyphs it uses.
class PdfFonts
{
public:
    explicit PdfFonts(PdfFile &file) : m_file(file) {}

    // A face the texts use, as TextGlyphMaker numbers them: the next index.
    void add(FontProgram program);
    PdfFont &operator[](int index) { return m_fonts[size_t(index)]; }

    // Writes each font's program cut to its glyphs, its widths and its map back to
    // characters (one map a font, in order). Throws NotEmbeddable when a program
    // cannot be cut.
    void complete(std::vector<std::map<quint32, QString>> characters);
    // The oldest PDF version that holds the fonts: OpenType programs came with 1.6.
    std::string minimumVersion() const;

private:
    void complete(PdfFont &font);

    PdfFile &m_file;
    std::deque<PdfFont> m_fonts;
};

} // namespace reporting::pdfdocument
