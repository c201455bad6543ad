/*
 * Turns laid-out pages into a PDF, writing each page's content as soon as it is drawn. A whole
 * model goes through writePages, single pages through PageStream; both drive a PageWriter over a
 * PdfFile and end in finishDocument. While drawing texts the writer marks the glyphs used in
 * PdfFonts, so fonts are written after the last page, under numbers the pages already refer to.
 * Texts not yet known keep their page in m_held until addLater or finish writes it. New faces must
 * arrive with or before the first texts that use them, in the order of their indices.
 */
#include "PdfPages_p.h"

#include "PdfFonts_p.h"
#include "PdfObjects_p.h"
#include "PdfTexts_p.h"
#include "Rules_p.h"
#include "ShapedLine.h"
#include "TextMetrics.h"

#include <QPageSize>

#include <charconv>
#include <cmath>
#include <map>

namespace reporting::pdfdocument {

namespace {

// Page content is written in points, y downwards from the top of the paper like the
// page model; each y is turned upwards (PDF's way) where it is written.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Texts are shaped at the measuring resolution: its dots become points here.
constexpr double kPointsPerDot = 72.0 / TextMetrics::kMeasureDpi;

// A glyph is moved from where its advance puts it when the shaper places it farther
// away than this (a kerned pair), in points: a tenth of a 1,200 dpi dot. Smaller
// differences are the shaper's rounding.
constexpr double kPlacement = 0.006;

// Operators and operands of a content stream. Numbers keep three decimals, a
// thousandth of a point, and are written the same way every time.
class Content
{
public:
    // Text goes in as it stands, while a number brings a space after it, so an operator can follow
    // directly: 0.5 and then "w " gives "0.5 w ".
    Content &operator<<(const char *text)
    {
        m_out += text;
        return *this;
    }
    Content &operator<<(const std::string &text)
    {
        m_out += text;
        return *this;
    }
    Content &operator<<(double value)
    {
        number(m_out, value);
        m_out += ' ';
        return *this;
    }

    // Static and without the trailing space, so that lineOf can put a number inside a text-showing
    // array.
    static void number(std::string &out, double value)
    {
        // Rounded to whole thousandths before the sign is looked at: 12.3456 becomes 12346 and
        // "12.346", -0.25 becomes "-0.25", and -0.0004 becomes "0" rather than "-0".
        long long scaled = std::llround(value * 1000.0);
        if (scaled < 0) {
            out += '-';
            scaled = -scaled;
        }
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, scaled / 1000).ptr;
        out.append(digits, end);
        const int fraction = int(scaled % 1000);
        if (fraction == 0)
            return;
        char decimals[4] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10), char('0' + fraction % 10)};
        int length = 4;
        while (decimals[length - 1] == '0')
            --length;
        out.append(decimals, size_t(length));
    }

    std::string &text() { return m_out; }

private:
    std::string m_out;
};

// One piece of a shaped line in one font: its glyphs as a text-showing array, drawn
// from its first glyph's place.
struct Piece
{
    int font = 0;
    double size = 0;    // points
    QPointF start;      // points from the line's top-left corner
    std::string shown;  // "[<0012003a>-5.2<0044>] TJ\n"
};

// Units are mixed here: advance and height stay in measuring dots, because ShapedLine aligns the
// line in them, while the pieces and the baseline are already in points.
struct Line
{
    std::vector<Piece> pieces;
    double advance = 0; // measuring dots
    double height = 0;
    double baseline = 0; // points below the line's top
};

// Holds two kinds of state. Fonts, images, opacity states and the page list last for the document;
// m_height, m_alpha and the maps ending in OfPage belong to the page being drawn and are set anew
// before its content is written.
class PageWriter
{
public:
    explicit PageWriter(PdfFile &file) : m_file(file), m_fonts(file), m_tree(file.reserve()) {}

    // glyphs: of each of the page's texts; faces: those met first on this page.
    // later: the texts (indices into page.texts) written by addLater instead, once
    // their text is known.
    void add(const Page &page, const QVector<TextGlyphs> &glyphs, std::vector<FontProgram> faces,
             const QList<qsizetype> &later = {})
    {
        // Before any text is drawn, as lineOf looks its fonts up by face index.
        addFaces(std::move(faces));
        // Paper sizes are looked up in portrait, so a landscape page is turned for the lookup and
        // its points are turned back: 297 x 210 mm is looked up as 210 x 297, found as 595 x 842
        // points and used as 842 x 595.
        const QSizeF portrait = page.size.width() > page.size.height() ? page.size.transposed() : page.size;
        QSize points = QPageSize(portrait, QPageSize::Millimeter).sizePoints();
        if (page.size.width() > page.size.height())
            points.transpose();
        // The same whole number of points as in the page's /MediaBox, so that a y turned upwards
        // is measured from the true top edge.
        m_height = points.height();
        // A page starts opaque and with no resources, whatever the page before it ended with.
        m_alpha = 1;
        m_fontsOfPage.clear();
        m_imagesOfPage.clear();
        m_statesOfPage.clear();
        Content content;

        drawBoxesAndLines(
            page, kPointsPerMm,
            [&](const QRectF &r, const QColor &fill) {
                setAlpha(content, fill.alphaF());
                color(content, fill) << "rg ";
                rect(content, r) << "f\n";
            },
            [&](const RulePen &pen, const QVector<QRectF> &boxes, const QVector<QLineF> &lines,
                const QVector<QLineF> &sides) {
                setAlpha(content, pen.color.alphaF());
                color(content, pen.color) << "RG " << pen.width << "w 0 j ";
                // Boxes and lines share one path, stroked once with butt caps, so the lines end
                // exactly at their end points.
                if (!boxes.isEmpty() || !lines.isEmpty()) {
                    content << "0 J\n";
                    for (const QRectF &r : boxes)
                        rect(content, r) << "\n";
                    for (const QLineF &l : lines)
                        segment(content, l);
                    content << "S\n";
                }
                // Sides get projecting caps, half a pen width beyond each end, so two that meet at
                // right angles fill their corner.
                if (!sides.isEmpty()) {
                    content << "2 J\n";
                    for (const QLineF &l : sides)
                        segment(content, l);
                    content << "S\n";
                }
            });

        for (const ImageItem &image : page.images) {
            if (image.image.isNull())
                continue;
            const QRectF r = scaled(image.rect, kPointsPerMm);
            // An image is drawn into a unit square, which this matrix stretches to the rectangle's
            // size and moves to its lower left corner. The q and Q around it keep the matrix from
            // applying to what is drawn next.
            content << "q " << r.width() << "0 0 " << r.height() << r.x() << (m_height - r.bottom()) << "cm "
                    << imageResource(image.image) << " Do Q\n";
        }

        // Last, so that texts lie above fills, rules and images.
        texts(content, page.texts, glyphs, later);

        // The content leaves memory now; the page's own small dictionary waits, when
        // texts are still to come, for the content stream those will add.
        Written written{m_file.reserve(), points, {m_file.addDeflated({}, content.text())}, m_fontsOfPage,
                        m_imagesOfPage, m_statesOfPage};
        // Listed when the page is added, even if its dictionary is written later, so page order
        // and bookmark indices follow the calls to add.
        m_pageList.push_back({written.number, points.height()});
        if (later.isEmpty()) {
            writePage(written);
        } else {
            QVector<TextRun> held;
            for (const qsizetype i : later)
                held.append(page.texts.at(i));
            // The key is the page's index in the file, counted from 0, which PageText must use as
            // well. The texts are copied, so the caller's page need not live on, and their glyphs
            // stay empty until addLater fills them.
            m_held.emplace(m_written, Held{std::move(written), m_height, m_alpha, later, held,
                                           QVector<TextGlyphs>(held.size())});
        }
        ++m_written;
    }

    // The texts add left out, with their text, each page's in one more content stream
    // of its own drawn after the page's: the same glyphs at the same places.
    void addLater(const QVector<PageText> &numbers, const QVector<TextGlyphs> &glyphs, std::vector<FontProgram> faces)
    {
        addFaces(std::move(faces));
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const PageText &text = numbers.at(i);
            auto it = m_held.find(text.page);
            // A text for a page that is not held, or for an index its page did not set aside, is
            // passed over.
            if (it == m_held.end())
                continue;
            const qsizetype at = it->second.indices.indexOf(text.index);
            if (at >= 0) {
                it->second.runs[at].text = text.text;
                it->second.glyphs[at] = glyphs.at(i);
            }
        }
        // This writes every held page, also one for which no text came, whose empty glyphs draw
        // nothing. All late texts therefore belong in one call: after it nothing is held.
        for (auto &[index, held] : m_held) {
            m_height = held.height;
            // A page's content streams are read as one, so the opacity left by the first still
            // applies in the second. With it restored, setAlpha can tell whether a change has to
            // be written.
            m_alpha = held.alpha;
            m_fontsOfPage.clear();
            m_statesOfPage.clear();
            Content content;
            texts(content, held.runs, held.glyphs, {});
            held.page.contents.push_back(m_file.addDeflated({}, content.text()));
            // Both streams draw with the same page resources, so the new names join the earlier
            // ones. A name stands for the same object throughout the document, and a repeated one
            // changes nothing.
            held.page.fonts.insert(m_fontsOfPage.begin(), m_fontsOfPage.end());
            held.page.states.insert(m_statesOfPage.begin(), m_statesOfPage.end());
            writePage(held.page);
        }
        m_held.clear();
    }

    // Completes the fonts once every page has said which glyphs it uses (characters:
    // what each face's glyphs stand for), and the tree of the pages.
    void finish(std::vector<std::map<quint32, QString>> characters)
    {
        // Pages whose late texts never came are written without them. Their numbers are already
        // reserved and listed, and PdfFile::finish throws for a number that was never written.
        for (const auto &[index, held] : m_held)
            writePage(held.page);
        m_held.clear();
        // After the last text, since the glyphs marked so far decide what each font program keeps.
        m_fonts.complete(std::move(characters));
        std::string kids;
        for (const auto &[number, height] : m_pageList)
            kids += reference(number) + ' ';
        m_file.write(m_tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pageList.size()) + " >>");
    }

    int tree() const { return m_tree; }
    // The pages written: each one's object and height in points, in order.
    const std::vector<std::pair<int, double>> &pages() const { return m_pageList; }
    std::string minimumVersion() const { return m_fonts.minimumVersion(); }

private:
    Content &color(Content &content, const QColor &c)
    {
        // The stream is returned so that the caller adds the operator: "rg" for filling, "RG" for
        // stroking.
        return content << c.redF() << c.greenF() << c.blueF();
    }

    Content &rect(Content &content, const QRectF &r)
    {
        // A PDF rectangle starts at its lower left corner. On a page 842 points high, a box from y
        // 100 to 150 starts at 842 - 150 = 692.
        return content << r.x() << (m_height - r.bottom()) << r.width() << r.height() << "re ";
    }

    void segment(Content &content, const QLineF &l)
    {
        content << l.x1() << (m_height - l.y1()) << "m " << l.x2() << (m_height - l.y2()) << "l\n";
    }

    void addFaces(std::vector<FontProgram> faces)
    {
        for (FontProgram &face : faces)
            m_fonts.add(std::move(face));
    }

    // A page written: its object, paper, content streams and what they draw with.
    struct Written
    {
        int number = 0;
        QSize points;
        std::vector<int> contents;
        std::map<std::string, int> fonts, images, states;
    };

    void writePage(const Written &page)
    {
        std::string resources;
        for (const auto &[key, entries] : {std::pair{"/Font", &page.fonts}, std::pair{"/XObject", &page.images},
                                           std::pair{"/ExtGState", &page.states}}) {
            // A kind of resource the page does not use gets no entry.
            if (!entries->empty())
                resources += std::string(resources.empty() ? "" : " ") + key + ' ' + dictionaryOf(*entries);
        }
        std::string contents;
        for (const int stream : page.contents)
            contents += (contents.empty() ? "" : " ") + reference(stream);
        // Several streams need an array, which is drawn in its order, so late texts come after the
        // page's first content.
        if (page.contents.size() > 1)
            contents = '[' + contents + ']';
        m_file.write(page.number, "<< /Type /Page /Parent " + reference(m_tree) + " /MediaBox [0 0 "
                                      + std::to_string(page.points.width()) + ' ' + std::to_string(page.points.height())
                                      + "] /Resources << " + resources + " >> /Contents " + contents + " >>");
    }

    // See-through colours go through a graphics state of their opacity.
    void setAlpha(Content &content, double alpha)
    {
        // Opacities that agree to a thousandth share one state: 0.5 gives the key 500 and the name
        // "/A500".
        alpha = std::round(alpha * 1000) / 1000;
        // As m_alpha starts at 1, a page that is opaque throughout names no graphics state at all.
        if (alpha == m_alpha)
            return;
        m_alpha = alpha;
        const int key = int(alpha * 1000);
        auto it = m_states.find(key);
        if (it == m_states.end()) {
            const int state = m_file.add("<< /Type /ExtGState /CA " + real(alpha) + " /ca " + real(alpha) + " >>");
            it = m_states.emplace(key, std::pair{"/A" + std::to_string(key), state}).first;
        }
        // The object is made once for the document, but each page that uses it must list it among
        // its own resources.
        m_statesOfPage[it->second.first] = it->second.second;
        content << it->second.first << " gs\n";
    }

    static std::string dictionaryOf(const std::map<std::string, int> &entries)
    {
        std::string dictionary = "<<";
        for (const auto &[key, value] : entries)
            dictionary += ' ' + key + ' ' + reference(value);
        return dictionary + " >>";
    }

    // An image is written once however many pages show it (a logo on every page).
    std::string imageResource(const QImage &source)
    {
        // The cache key is shared by copies of one QImage, so a picture loaded twice counts as two
        // images.
        auto it = m_images.find(source.cacheKey());
        if (it == m_images.end()) {
            // This format holds colours not multiplied by their opacity, which is what PDF expects
            // when the opacity comes as a separate mask.
            const QImage image = source.convertToFormat(QImage::Format_ARGB32);
            std::string rgb;
            std::string alpha;
            rgb.reserve(size_t(image.width()) * size_t(image.height()) * 3);
            alpha.reserve(size_t(image.width()) * size_t(image.height()));
            bool opaque = true;
            // Samples are copied pixel by pixel because the file wants three colour bytes a pixel
            // with nothing between, while a row of the image has four, opacity among them.
            for (int y = 0; y < image.height(); ++y) {
                const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    rgb += char(qRed(row[x]));
                    rgb += char(qGreen(row[x]));
                    rgb += char(qBlue(row[x]));
                    alpha += char(qAlpha(row[x]));
                    opaque = opaque && qAlpha(row[x]) == 255;
                }
            }
            const auto imageObject = [this, &image](const std::string &samples, const char *space,
                                                    const std::string &more) {
                return m_file.addDeflated("/Type /XObject /Subtype /Image /Width " + std::to_string(image.width())
                                              + " /Height " + std::to_string(image.height()) + " /ColorSpace " + space
                                              + " /BitsPerComponent 8 /Interpolate true" + more,
                                          samples);
            };
            // The mask is written first, as the image's dictionary refers to it by number. An
            // image opaque throughout gets none, and its collected opacity bytes are dropped.
            const std::string mask = opaque ? std::string() : " /SMask " + reference(imageObject(alpha, "/DeviceGray", {}));
            const int object = imageObject(rgb, "/DeviceRGB", mask);
            it = m_images.emplace(source.cacheKey(), std::pair{"/Im" + std::to_string(m_images.size() + 1), object}).first;
        }
        m_imagesOfPage[it->second.first] = it->second.second;
        return it->second.first;
    }

    // Draws the runs in one text object. The glyphs run parallel to the runs, and skipped holds
    // indices into both, so a text left out for later does not shift the others.
    void texts(Content &content, const QVector<TextRun> &runs, const QVector<TextGlyphs> &glyphs,
               const QList<qsizetype> &skipped)
    {
        if (runs.isEmpty())
            return;
        struct Underline
        {
            QColor color;
            double width;
            QLineF line;
        };
        // Underlines are lines, and paths may not be drawn between BT and ET, so they are
        // collected here and stroked after the text object.
        std::vector<Underline> underlines;
        content << "BT\n";
        // No piece has font -1 and a default QColor is not a valid one, so the first text drawn
        // states its font and colour whatever was set before it.
        int font = -1;
        double size = 0;
        QColor current;
        for (qsizetype r = 0; r < runs.size(); ++r) {
            if (!skipped.isEmpty() && skipped.contains(r))
                continue;
            const TextRun &run = runs.at(r);
            const Line line = lineOf(glyphs.at(r));
            // A text without glyphs writes nothing, not even its colour.
            if (line.pieces.empty())
                continue;
            if (run.color != current) {
                current = run.color;
                setAlpha(content, current.alphaF());
                color(content, current) << "rg\n";
            }
            // Alignment is worked out in measuring dots, the unit of the line's advance and
            // height, and only the resulting corner is turned into points.
            const QPointF origin = ShapedLine{{}, line.advance, line.height}
                                       .origin(run.alignment, scaled(run.rect, TextMetrics::kMeasureDpi / 25.4))
                                   * kPointsPerDot;
            QPointF at(0, 0);
            for (const Piece &piece : line.pieces) {
                if (piece.font != font || piece.size != size) {
                    font = piece.font;
                    size = piece.size;
                    // The font starts unset in every call, so each font a page draws with passes
                    // here and reaches the page's resources.
                    m_fontsOfPage[m_fonts[font].resource] = m_fonts[font].object;
                    content << m_fonts[font].resource << " " << size << "Tf\n";
                }
                const QPointF place = origin + piece.start;
                // The first piece is placed absolutely, which drops any position left by the text
                // before. Later ones move relative to the start of the previous piece, not to
                // where its glyphs ended, which is why at keeps the start. With y turned upwards,
                // a piece from 200 to 203 points down gives "0 -3 Td".
                if (&piece == &line.pieces.front())
                    content << "1 0 0 1 " << place.x() << (m_height - place.y()) << "Tm ";
                else
                    content << (place.x() - at.x()) << (at.y() - place.y()) << "Td ";
                at = place;
                content << piece.shown;
            }
            if (run.font.underline) {
                // Still measured downwards from the top, so the underline's distance is added to
                // the baseline; segment turns it upwards.
                const double y = origin.y() + line.baseline + glyphs.at(r).underlinePosition * kPointsPerDot;
                underlines.push_back({run.color, glyphs.at(r).underlineWidth * kPointsPerDot,
                                      QLineF(origin.x(), y, origin.x() + line.advance * kPointsPerDot, y)});
            }
        }
        content << "ET\n";
        for (const Underline &underline : underlines) {
            // Opacity and stroke colour are set again for each underline, as the texts drawn since
            // may have changed the opacity.
            setAlpha(content, underline.color.alphaF());
            color(content, underline.color) << "RG " << underline.width << "w 0 J ";
            segment(content, underline.line);
            content << "S\n";
        }
    }

    // A text's glyphs as the pieces a content stream shows.
    Line lineOf(const TextGlyphs &text)
    {
        Line line;
        line.advance = text.advance;
        line.height = text.height;
        for (const FaceGlyphs &run : text.runs) {
            const QList<quint32> &glyphs = run.glyphs;
            const QList<QPointF> &positions = run.positions;
            const int index = run.face;
            PdfFont &font = m_fonts[index];
            const double size = run.pixelSize * kPointsPerDot;
            // Each run must hold at least one glyph, as its first position gives the baseline and
            // the start of its first piece. With several runs the baseline of the last one stays.
            line.baseline = positions.first().y() * kPointsPerDot;

            // Glyphs one after the other at their advances; a glyph shaped elsewhere
            // (kerning) is moved by the difference, and a new baseline starts a new piece.
            Piece piece{index, size, positions.first() * kPointsPerDot, {}};
            // Where a viewer would put the next glyph after showing those so far; comparing it
            // with the shaped place tells when a correction is needed.
            double pen = piece.start.x();
            piece.shown = "[<";
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const quint32 glyph = glyphs.at(i);
                const QPointF place = positions.at(i) * kPointsPerDot;
                // A text-showing array can shift glyphs only along the line, so a different height
                // closes the piece and starts another at the glyph's own place.
                if (place.y() != piece.start.y()) {
                    piece.shown += ">] TJ\n";
                    line.pieces.push_back(std::move(piece));
                    piece = Piece{index, size, place, "[<"};
                    pen = place.x();
                }
                // Below the limit pen is left alone, so small differences add up and are corrected
                // once together they reach it, instead of drifting along a long line.
                if (std::abs(pen - place.x()) >= kPlacement) {
                    piece.shown += '>';
                    // The number is in thousandths of the font size and is subtracted, so a
                    // positive one moves left. At size 10, with pen at 50 and the glyph at 49.8,
                    // it is 0.2 * 1000 / 10 = 20.
                    Content::number(piece.shown, (pen - place.x()) * 1000 / size);
                    piece.shown += '<';
                    pen = place.x();
                }
                if (glyph < font.used.size())
                    font.used[glyph] = true;
                static const char hex[] = "0123456789abcdef";
                // Each glyph number takes two bytes, four hex digits, as the fonts' Identity-H
                // encoding reads them: glyph 18 gives "0012".
                const char code[4] = {hex[(glyph >> 12) & 15], hex[(glyph >> 8) & 15], hex[(glyph >> 4) & 15], hex[glyph & 15]};
                piece.shown.append(code, 4);
                // Advances are in thousandths of the font size, from the same source as the widths
                // PdfFonts writes, so pen moves as a viewer will.
                pen += font.program.advance(glyph) * size / 1000;
            }
            piece.shown += ">] TJ\n";
            line.pieces.push_back(std::move(piece));
        }
        return line;
    }

    PdfFile &m_file;
    PdfFonts m_fonts;
    int m_tree;                                      // the page tree, written at the end
    std::vector<std::pair<int, double>> m_pageList; // each page's object and height
    double m_height = 0;
    double m_alpha = 1;
    // By image cache key: the resource name and the object.
    std::map<qint64, std::pair<std::string, int>> m_images;
    // By opacity in thousandths: the resource name and the object.
    std::map<int, std::pair<std::string, int>> m_states;
    // Resource names the page being drawn uses, with their objects; copied into Written when its
    // content is complete.
    std::map<std::string, int> m_fontsOfPage;
    std::map<std::string, int> m_imagesOfPage;
    std::map<std::string, int> m_statesOfPage;

    // A page written before some of its texts were known.
    struct Held
    {
        Written page;
        double height = 0;
        double alpha = 1;              // the opacity the page's content ended with
        QList<qsizetype> indices;      // into the page's texts
        // One text and its glyphs for each entry of indices, in the same order.
        QVector<TextRun> runs;
        QVector<TextGlyphs> glyphs;
    };
    std::map<int, Held> m_held;
    // Pages added so far, which is also the index the next one gets in m_held.
    int m_written = 0;
};

} // namespace

namespace {

// The outline's entries, in order, each opening its page at its height; nothing when
// no entry points at a page of the file.
std::optional<int> writeOutline(PdfFile &file, const PageWriter &writer, const QVector<Bookmark> &bookmarks)
{
    constexpr double kPointsPerMm = 72.0 / 25.4;
    // Chosen before any number is reserved, so that the links and the count cover only entries
    // that will be written.
    QVector<Bookmark> shown;
    for (const Bookmark &bookmark : bookmarks) {
        if (bookmark.page >= 0 && bookmark.page < int(writer.pages().size()))
            shown.append(bookmark);
    }
    if (shown.isEmpty())
        return std::nullopt;
    const int outlines = file.reserve();
    std::vector<int> items;
    // All numbers are needed first, because each entry names the one after it.
    for (qsizetype i = 0; i < shown.size(); ++i)
        items.push_back(file.reserve());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // On a page 842 points high, a bookmark 100 mm down lies at 842 - 283.4646 = 558.5354,
        // written as 558.54.
        const auto &[page, height] = writer.pages().at(size_t(shown.at(i).page));
        // The destination's height is in the page's own units, upwards from its bottom.
        std::string item = "<< /Title " + textString(shown.at(i).caption) + " /Parent " + reference(outlines)
                           + " /Dest [" + reference(page) + " /XYZ null " + real(std::round((height - shown.at(i).top * kPointsPerMm) * 100) / 100)
                           + " null]";
        if (i > 0)
            item += " /Prev " + reference(items.at(size_t(i) - 1));
        if (i + 1 < shown.size())
            item += " /Next " + reference(items.at(size_t(i) + 1));
        file.write(items.at(size_t(i)), item + " >>");
    }
    file.write(outlines, "<< /Type /Outlines /First " + reference(items.front()) + " /Last " + reference(items.back())
                             + " /Count " + std::to_string(items.size()) + " >>");
    return outlines;
}

QByteArray finishDocument(PdfFile &file, PageWriter &writer, const QString &title, const QString &creator,
                          const QVector<Bookmark> &bookmarks, const Properties &properties,
                          std::vector<std::map<quint32, QString>> characters)
{
    // Writes the pages still held and the fonts, so no page can be added after this.
    writer.finish(std::move(characters));
    const std::optional<int> outline = writeOutline(file, writer, bookmarks);

    // The document information, and the same in XMP.
    const QDateTime when = creationTime(properties);
    std::string information;
    for (const auto &[key, value] : {std::pair{"/Title", title}, std::pair{"/Creator", creator},
                                     std::pair{"/Author", properties.author}, std::pair{"/Subject", properties.subject}}) {
        // Empty values are left out here as xmpPacket leaves them out, which keeps both records
        // alike.
        if (!value.isEmpty())
            information += std::string(key) + ' ' + textString(value) + ' ';
    }
    const std::string date = byteString(pdfDate(when).toStdString());
    const int info = file.add("<< " + information + "/CreationDate " + date + " /ModDate " + date + " >>");
    // No producer is passed because the dictionary above states none.
    const QByteArray xmp = xmpPacket(title, properties.author, properties.subject, creator, {}, when, properties.archival);
    // Added without compression, so the metadata can be read by programs that do not decode PDF
    // streams, as PDF/A-1 asks.
    const int metadata = file.addStream("/Type /Metadata /Subtype /XML", xmp.toStdString());

    std::string catalog = "<< /Type /Catalog /Pages " + reference(writer.tree()) + " /Metadata " + reference(metadata);
    if (outline)
        catalog += " /Outlines " + reference(*outline) + " /PageMode /UseOutlines";
    // The catalog is an argument, so it is written before finish starts on the cross-reference
    // table.
    return file.finish(file.add(catalog + " >>"), info, writer.minimumVersion());
}

} // namespace

std::optional<QByteArray> writePages(const PageModel &model, const QList<int> &pages, const QVector<Bookmark> &bookmarks,
                                     const Properties &properties, const Progress &progress)
{
    // Declared before the writer, which keeps a reference to it.
    PdfFile file;
    // A model made by hand brings no shapes: its texts are shaped here.
    TextGlyphMaker glyphs(model.shapes);
    PageWriter writer(file);
    try {
        // The list picks pages of the model, in any order, while bookmarks count pages of the
        // file. For pages 4 and 7, bookmark page 1 means model page 7.
        for (qsizetype i = 0; i < pages.size(); ++i) {
            reportProgress(progress, ProgressStep::Stage::Printing, int(i) + 1);
            const Page &page = model.pages.at(pages.at(i));
            // The texts are turned into glyphs first, since that is what meets new faces; the next
            // line hands those over together with the page.
            const QVector<TextGlyphs> texts = glyphs.glyphs(page.texts);
            writer.add(page, texts, glyphs.takeNewFaces());
        }
        return finishDocument(file, writer, model.title, model.creator, bookmarks, properties, glyphs.characters());
    } catch (const NotEmbeddable &) {
        // Gives nothing when a font cannot be embedded, and what was written so far is dropped.
        // Other exceptions, a cancelled one included, pass to the caller.
        return std::nullopt;
    }
}

// The file comes first because the writer refers to it: it is made before the writer and destroyed
// after it.
struct PageStream::Private
{
    PdfFile file;
    std::optional<PageWriter> writer;
};

PageStream::PageStream() : d(std::make_unique<Private>())
{
    d->writer.emplace(d->file);
}

// Defined here, where Private is complete, as unique_ptr needs that to delete it.
PageStream::~PageStream() = default;

void PageStream::add(const Page &page, const QVector<TextGlyphs> &glyphs, std::vector<FontProgram> faces,
                     const QList<qsizetype> &later)
{
    d->writer->add(page, glyphs, std::move(faces), later);
}

void PageStream::addLater(const QVector<PageText> &texts, const QVector<TextGlyphs> &glyphs,
                          std::vector<FontProgram> faces)
{
    d->writer->addLater(texts, glyphs, std::move(faces));
}

QByteArray PageStream::finish(const QString &title, const QString &creator, const QVector<Bookmark> &bookmarks,
                              const Properties &properties, std::vector<std::map<quint32, QString>> characters)
{
    // NotEmbeddable is not caught here, unlike in writePages, so it reaches the caller. The file's
    // buffer is moved into the result, which ends the use of this stream.
    return finishDocument(d->file, *d->writer, title, creator, bookmarks, properties, std::move(characters));
}

} // namespace reporting::pdfdocument
