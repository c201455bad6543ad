#include "PdfTexts_p.h"

#include "PdfFonts_p.h"
#include "ShapedLine.h"
#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QGlyphRun>

namespace reporting::pdfdocument {

namespace {

// The characters of a text that the glyphs the shaper gave (a run of one face) stand
// for: one character a glyph, or several for a ligature. A glyph keeps the first
// characters it was found for.
void noteCharacters(std::map<quint32, QString> &characters, const QRawFont &raw, const QString &text,
                    const QList<quint32> &shaped)
{
    // The font's glyph for each character, a pair of surrogates being one character.
    struct Character
    {
        quint32 glyph;
        qsizetype at;
        qsizetype length;
    };
    std::vector<Character> chars;
    qsizetype at = 0;
    for (const quint32 glyph : raw.glyphIndexesForString(text)) {
        if (at >= text.size())
            break;
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        chars.push_back({glyph, at, length});
        if (glyph != 0 && text.at(at).unicode() >= 0x20)
            characters.try_emplace(glyph, text.mid(at, length));
        at += length;
    }

    // A glyph the shaper put in place of others (a ligature such as "fi") stands for
    // the characters between the glyphs around it that stand for themselves.
    const auto own = [&chars](size_t from, quint32 glyph) {
        while (from < chars.size() && chars[from].glyph != glyph)
            ++from;
        return from;
    };
    size_t next = 0; // the first character no glyph of the run has stood for yet
    for (qsizetype i = 0; i < shaped.size(); ++i) {
        const size_t self = own(next, shaped.at(i));
        if (self < chars.size()) {
            next = self + 1;
            continue;
        }
        size_t stop = chars.size();
        for (qsizetype j = i + 1; j < shaped.size() && stop == chars.size(); ++j)
            stop = own(next, shaped.at(j));
        size_t end = next;
        while (end < stop && chars[end].glyph != 0)
            ++end;
        if (end > next && shaped.at(i) != 0)
            characters.try_emplace(shaped.at(i), text.mid(chars[next].at, chars[end - 1].at + chars[end - 1].length - chars[next].at));
        next = end;
    }
}

} // namespace

struct TextGlyphMaker::Face
{
    QString key;                             // one face whatever its size
    std::vector<QRawFont> raws;              // Qt's objects for it met so far (one a size)
    std::optional<FontProgram> program;      // until handed over
    std::map<quint32, QString> characters;
    std::vector<bool> known;                 // the glyphs that have their characters
};

TextGlyphMaker::TextGlyphMaker(std::shared_ptr<TextShapes> shapes)
    : m_shapes(shapes ? std::move(shapes) : std::make_shared<TextShapes>())
{
}

TextGlyphMaker::~TextGlyphMaker() = default;

void TextGlyphMaker::setShapes(std::shared_ptr<TextShapes> shapes)
{
    if (shapes)
        m_shapes = std::move(shapes);
}

int TextGlyphMaker::faceOf(const QRawFont &raw)
{
    for (size_t i = 0; i < m_faces.size(); ++i) {
        for (const QRawFont &known : m_faces[i].raws) {
            if (known == raw)
                return int(i);
        }
    }
    const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' + QString::number(raw.weight()) + u'\n'
                        + QString::number(int(raw.style()));
    for (size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i].key == key) {
            m_faces[i].raws.push_back(raw);
            return int(i);
        }
    }
    std::optional<FontProgram> program = FontProgram::from(raw);
    if (!program)
        throw NotEmbeddable();
    const size_t glyphs = size_t(program->glyphCount());
    m_faces.push_back({key, {raw}, std::move(program), {}, std::vector<bool>(glyphs, false)});
    return int(m_faces.size() - 1);
}

TextGlyphs TextGlyphMaker::glyphs(const FontSpec &font, const QString &text)
{
    // One line, as the text is drawn in its box: line breaks read as spaces.
    QString single = text;
    single.replace(u'\r', u' ').replace(u'\n', u' ');
    const ShapedLine shaped = m_shapes->metrics(font).line(single);
    TextGlyphs out;
    out.advance = shaped.advance;
    out.height = shaped.height;
    for (const QGlyphRun &run : shaped.glyphs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.isEmpty())
            continue;
        const QRawFont raw = run.rawFont();
        // A face the family lacks (no bold or italic of its own) is made up by Qt's
        // writer when it draws; this one draws faces as they are.
        if ((font.bold && raw.weight() < QFont::DemiBold) || (font.italic && raw.style() == QFont::StyleNormal))
            throw NotEmbeddable();
        const int index = faceOf(raw);
        Face &face = m_faces[size_t(index)];
        // A text whose glyphs all stand for characters already known adds nothing.
        const auto known = [&face](quint32 glyph) { return glyph < face.known.size() && face.known[glyph]; };
        if (!std::all_of(glyphs.cbegin(), glyphs.cend(), known)) {
            noteCharacters(face.characters, raw, single, glyphs);
            for (const quint32 glyph : glyphs) {
                if (glyph < face.known.size() && face.characters.count(glyph) > 0)
                    face.known[glyph] = true;
            }
        }
        out.runs.append({index, raw.pixelSize(), glyphs, run.positions()});
    }
    if (font.underline) {
        const QFontMetricsF metrics(TextMetrics::font(font), TextMetrics::measuringDevice());
        out.underlinePosition = metrics.underlinePos();
        out.underlineWidth = metrics.lineWidth();
    }
    return out;
}

QVector<TextGlyphs> TextGlyphMaker::glyphs(const QVector<TextRun> &texts, const QList<qsizetype> &skipped)
{
    QVector<TextGlyphs> out(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (skipped.isEmpty() || !skipped.contains(i))
            out[i] = glyphs(texts.at(i).font, texts.at(i).text);
    }
    return out;
}

std::vector<FontProgram> TextGlyphMaker::takeNewFaces()
{
    std::vector<FontProgram> out;
    for (; m_handed < m_faces.size(); ++m_handed) {
        out.push_back(std::move(*m_faces[m_handed].program));
        m_faces[m_handed].program.reset();
    }
    return out;
}

std::vector<std::map<quint32, QString>> TextGlyphMaker::characters() const
{
    std::vector<std::map<quint32, QString>> out;
    for (const Face &face : m_faces)
        out.push_back(face.characters);
    return out;
}

} // namespace reporting::pdfdocument
