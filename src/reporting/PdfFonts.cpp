#include "PdfFonts_p.h"

#include "PdfObjects_p.h"

#include <algorithm>
#include <cstdio>

namespace reporting::pdfdocument {

namespace {

// The map from glyph numbers back to characters, for copying and searching text.
std::string toUnicode(const PdfFont &font)
{
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <ffff>\nendcodespacerange\n";
    std::vector<std::pair<quint32, QString>> entries;
    for (const auto &[glyph, character] : font.characters) {
        if (glyph < font.used.size() && font.used[glyph])
            entries.emplace_back(glyph, character);
    }
    char buffer[8];
    const auto hex4 = [&buffer](unsigned value) {
        std::snprintf(buffer, sizeof buffer, "%04x", value & 0xffff);
        return std::string(buffer);
    };
    for (size_t from = 0; from < entries.size(); from += 100) {
        const size_t to = std::min(entries.size(), from + 100);
        map += std::to_string(to - from) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            map += '<' + hex4(entries[i].first) + "> <";
            for (const QChar unit : entries[i].second)
                map += hex4(unit.unicode());
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// The name of a font cut to some of its glyphs: six capitals that tell one cut of the
// font from another, a plus sign and the font's name ("KQJZAB+LiberationSans"). The
// same glyphs give the same capitals, so a document is written the same every time.
std::string subsetName(const PdfFont &font)
{
    quint64 hash = 14695981039346656037ull;
    const auto mix = [&hash](quint64 value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (const char c : font.program.postScriptName())
        mix(quint8(c));
    for (size_t glyph = 0; glyph < font.used.size(); ++glyph) {
        if (font.used[glyph])
            mix(glyph);
    }
    std::string name = "/";
    for (int i = 0; i < 6; ++i, hash /= 26)
        name += char('A' + hash % 26);
    return name + '+' + font.program.postScriptName().toStdString();
}

} // namespace

void PdfFonts::add(FontProgram program)
{
    const size_t glyphs = size_t(program.glyphCount());
    m_fonts.push_back({std::move(program), m_file.reserve(), "/F" + std::to_string(m_fonts.size() + 1),
                       std::vector<bool>(glyphs, false), {}});
}

void PdfFonts::complete(std::vector<std::map<quint32, QString>> characters)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (i < characters.size())
            m_fonts[i].characters = std::move(characters[i]);
        complete(m_fonts[i]);
    }
}

std::string PdfFonts::minimumVersion() const
{
    const bool openType = std::any_of(m_fonts.begin(), m_fonts.end(), [](const PdfFont &font) {
        return font.program.outlines() == FontProgram::Outlines::Cff;
    });
    return openType ? "1.6" : "1.4";
}

void PdfFonts::complete(PdfFont &font)
{
    const std::string base = subsetName(font);
    const bool trueType = font.program.outlines() == FontProgram::Outlines::TrueType;

    const std::string subset = font.program.subset(font.used).toStdString();
    if (subset.empty())
        throw NotEmbeddable();
    // TrueType outlines go in as a TrueType file; PostScript ones as the OpenType file.
    const int program = m_file.addDeflated(trueType ? "/Length1 " + std::to_string(subset.size()) : "/Subtype /OpenType",
                                           subset);
    std::string box;
    for (const double value : font.program.boundingBox())
        box += (box.empty() ? "" : " ") + real(value);
    const int descriptor = m_file.add(
        "<< /Type /FontDescriptor /FontName " + base + " /Flags " + (font.program.fixedPitch() ? "33" : "32")
        + " /FontBBox [" + box + "] /ItalicAngle " + real(font.program.italicAngle()) + " /Ascent "
        + real(font.program.ascent()) + " /Descent " + real(font.program.descent()) + " /CapHeight "
        + real(font.program.capHeight()) + " /StemV 80 " + (trueType ? "/FontFile2 " : "/FontFile3 ")
        + reference(program) + " >>");

    // Widths of the glyphs used, runs of consecutive glyph numbers together.
    std::string widths;
    for (size_t glyph = 0; glyph < font.used.size();) {
        if (!font.used[glyph]) {
            ++glyph;
            continue;
        }
        widths += std::to_string(glyph) + " [";
        for (const size_t first = glyph; glyph < font.used.size() && font.used[glyph]; ++glyph)
            widths += (glyph == first ? "" : " ") + real(font.program.advance(quint32(glyph)));
        widths += "] ";
    }
    // The pages show glyph numbers: a TrueType font maps them to its glyphs one to one;
    // a CFF font without character identifiers takes them as its glyph numbers.
    const int cidFont = m_file.add(
        std::string("<< /Type /Font /Subtype ") + (trueType ? "/CIDFontType2" : "/CIDFontType0") + " /BaseFont "
        + base + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
        + reference(descriptor) + " /DW 0 /W [" + widths + "]" + (trueType ? " /CIDToGIDMap /Identity" : "") + " >>");
    const int unicodeMap = m_file.addDeflated({}, toUnicode(font));

    // A composite font over PostScript outlines is named after its font and encoding.
    m_file.write(font.object, "<< /Type /Font /Subtype /Type0 /BaseFont " + (trueType ? base : base + "-Identity-H")
                                  + " /Encoding /Identity-H /DescendantFonts [" + reference(cidFont) + "] /ToUnicode "
                                  + reference(unicodeMap) + " >>");
}

} // namespace reporting::pdfdocument
