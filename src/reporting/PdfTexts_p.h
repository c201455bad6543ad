#pragma once

#include "FontProgram_p.h"
#include "PageModel.h"

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

namespace reporting {
class TextShapes;
}

namespace reporting::pdfdocument {

// The glyphs of one face in a text, and where each goes, in measuring dots from the
// line's top-left corner.
struct FaceGlyphs
{
    int face = 0;          // index into the faces the texts were given in
    double pixelSize = 0;  // measuring dots
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

// A text as the PDF writer draws it: plain numbers, which any thread may read.
struct TextGlyphs
{
    double advance = 0;    // measuring dots, what the text is aligned by
    double height = 0;
    QList<FaceGlyphs> runs;
    double underlinePosition = 0; // below the baseline, and the rule's width, in dots
    double underlineWidth = 0;
};

// Turns the texts of pages into glyphs where they were laid out, from the shapes
// layout made to measure them (a text layout did not measure is shaped here, once
// with its neighbours), so that the writer draws them without shaping them again:
// Qt's shaper and its font objects belong to the thread that made them.
//
// Threads: made and used on one thread, the one that lays the report out; what it
// gives (glyphs, faces, the faces' characters) is plain data for any other.
class TextGlyphMaker
{
public:
    // shapes: layout's (null: the texts are shaped here).
    explicit TextGlyphMaker(std::shared_ptr<TextShapes> shapes);
    ~TextGlyphMaker();

    void setShapes(std::shared_ptr<TextShapes> shapes);

    // The glyphs of each text of the list, but those at the indices of skipped (left
    // empty). Throws NotEmbeddable (PdfFonts_p.h) when a face cannot be embedded or the
    // text asks for a bold or italic face its family lacks.
    QVector<TextGlyphs> glyphs(const QVector<TextRun> &texts, const QList<qsizetype> &skipped = {});
    TextGlyphs glyphs(const FontSpec &font, const QString &text);

    // The faces met since the last call, in the order of their indices.
    std::vector<FontProgram> takeNewFaces();
    // For each face, the characters each glyph stands for (what a reader copies).
    std::vector<std::map<quint32, QString>> characters() const;

private:
    struct Face;
    int faceOf(const QRawFont &raw);

    std::shared_ptr<TextShapes> m_shapes;
    std::vector<Face> m_faces;
    size_t m_handed = 0; // faces handed over by takeNewFaces
};

} // namespace reporting::pdfdocument
