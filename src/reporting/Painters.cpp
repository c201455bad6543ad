#include "Painters.h"

#include "PdfDocument_p.h"
#include "TextMetrics.h"
#include "Error.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

namespace reporting {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

QRectF scaled(const QRectF &mm, double unitsPerMm)
{
    return QRectF(mm.x() * unitsPerMm, mm.y() * unitsPerMm,
                  mm.width() * unitsPerMm, mm.height() * unitsPerMm);
}

// The paper of a page: portrait dimensions plus orientation, so that 297 x 210
// becomes A4 landscape rather than a custom size.
QPageLayout pageLayoutFor(const QSizeF &sizeMm)
{
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

double unitsPerMmOf(const QPaintDevice &device)
{
    return device.logicalDpiX() / 25.4;
}

// Texts of a document drawn on one device at one scale. A report repeats the same
// texts page after page (codes, lists of destinations, captions): a text met a second
// time is shaped once and its glyphs are drawn again from then on. The line lands
// where QPainter::drawText puts a single line in its box, glyph for glyph, so that a
// page looks the same whichever way each of its texts went.
class TextPainter
{
public:
    TextPainter(QPaintDevice *device, double pointScale) : m_device(device), m_pointScale(pointScale) {}

    bool suits(const QPaintDevice *device, double pointScale) const
    {
        return device == m_device && pointScale == m_pointScale;
    }

    // The painter's state is put back after each page, its font included.
    void startPage() { m_font = nullptr; }

    void draw(QPainter &painter, const TextRun &run, const QRectF &box)
    {
        Font &font = fontOf(run.font);
        if (const auto it = font.lines.constFind(run.text); it != font.lines.cend()) {
            drawLine(painter, *it, run.alignment, box);
            return;
        }
        // A text met for the first time is drawn the ordinary way and only its name
        // is kept: most such texts (the numbers of a carcass) never come back, and
        // keeping their glyphs would cost more than it saves. So are underlined
        // texts and texts drawText would rewrite (line breaks, tabs).
        bool seen = false;
        if (!font.wanted.underline && plain(run.text)) {
            const qsizetype before = font.seen.size();
            font.seen.insert(run.text);
            seen = font.seen.size() == before;
        }
        if (!seen) {
            if (m_font != &font) {
                painter.setFont(font.font);
                m_font = &font;
            }
            painter.drawText(box, int(run.alignment) | Qt::TextSingleLine | Qt::TextDontClip, run.text);
            return;
        }
        const auto it = font.lines.insert(run.text, shape(font.font, run.text));
        drawLine(painter, *it, run.alignment, box);
    }

private:
    struct Line
    {
        QList<QGlyphRun> glyphs; // positions from the line's top-left corner
        double advance = 0;      // width the line is aligned by
        double height = 0;
    };
    struct Font
    {
        FontSpec wanted;
        QFont font;
        QSet<QString> seen;
        QHash<QString, Line> lines;
    };

    static bool plain(const QString &text)
    {
        for (const QChar c : text) {
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c))
                return false;
        }
        return !text.isEmpty();
    }

    Font &fontOf(const FontSpec &wanted)
    {
        for (Font &font : m_fonts) {
            if (font.wanted == wanted)
                return font;
        }
        m_fonts.push_back({wanted, TextMetrics::font(wanted, m_pointScale), {}, {}});
        return m_fonts.back();
    }

    Line shape(const QFont &font, const QString &text) const
    {
        // One line as drawText lays it out: left to right, no width limit.
        QTextLayout layout(text, font, m_device);
        layout.setCacheEnabled(true); // the glyphs are read after the layout ends
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        layout.endLayout();
        return {layout.glyphRuns(), line.horizontalAdvance(), line.ascent() + line.descent()};
    }

    static void drawLine(QPainter &painter, const Line &line, Qt::Alignment alignment, const QRectF &box)
    {
        double x = box.x();
        double y = box.y();
        if (alignment & Qt::AlignRight)
            x += box.width() - line.advance;
        else if (alignment & Qt::AlignHCenter)
            x += (box.width() - line.advance) / 2;
        if (alignment & Qt::AlignBottom)
            y += box.height() - line.height;
        else if (alignment & Qt::AlignVCenter)
            y += (box.height() - line.height) / 2;
        for (const QGlyphRun &glyphs : line.glyphs)
            painter.drawGlyphRun(QPointF(x, y), glyphs);
    }

    QPaintDevice *m_device;
    double m_pointScale;
    std::deque<Font> m_fonts;
    const Font *m_font = nullptr; // the painter's font, once set here
};

// Horizontal and vertical rules that touch or overlap on one line become one rule:
// the same ink, written once. The cells of a table row each draw their own piece of
// the rule under the row.
QVector<QLineF> joined(const QVector<QLineF> &lines)
{
    struct Span
    {
        bool vertical;
        double at, from, to;
        auto operator<=>(const Span &) const = default;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(lines.size()));
    QVector<QLineF> out;
    for (const QLineF &line : lines) {
        if (line.y1() == line.y2())
            spans.push_back({false, line.y1(), qMin(line.x1(), line.x2()), qMax(line.x1(), line.x2())});
        else if (line.x1() == line.x2())
            spans.push_back({true, line.x1(), qMin(line.y1(), line.y2()), qMax(line.y1(), line.y2())});
        else
            out.append(line);
    }
    std::sort(spans.begin(), spans.end());
    // Ends computed from different cells may differ in the last bits.
    constexpr double kTouch = 1e-6;
    const auto add = [&out](const Span &span) {
        out.append(span.vertical ? QLineF(span.at, span.from, span.at, span.to)
                                 : QLineF(span.from, span.at, span.to, span.at));
    };
    for (size_t i = 0; i < spans.size();) {
        Span span = spans[i++];
        while (i < spans.size() && spans[i].vertical == span.vertical && spans[i].at == span.at
               && spans[i].from <= span.to + kTouch)
            span.to = qMax(span.to, spans[i++].to);
        add(span);
    }
    return out;
}

// Rules of one pen gathered and drawn in one call: a page of table cells would
// otherwise draw each side alone, changing pens between cells. Rules of one
// colour and width may be drawn in any order; a fill is painted in its place, over
// the rules before it and under the ones after it.
class Rules
{
public:
    explicit Rules(QPainter &painter) : m_painter(painter) {}
    ~Rules() { flush(); }

    void box(const QColor &color, double width, const QRectF &r)
    {
        use(color, width);
        m_boxes.append(r);
    }
    // A side of a box: square caps close the corners where two drawn sides meet.
    void side(const QColor &color, double width, const QLineF &line)
    {
        use(color, width);
        m_sides.append(line);
    }
    // A line of its own ends where it is drawn.
    void line(const QColor &color, double width, const QLineF &line)
    {
        use(color, width);
        m_lines.append(line);
    }

    void flush()
    {
        if (m_boxes.isEmpty() && m_sides.isEmpty() && m_lines.isEmpty())
            return;
        QPen pen(m_color, m_width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        m_painter.setBrush(Qt::NoBrush);
        if (!m_boxes.isEmpty()) {
            m_painter.setPen(pen);
            m_painter.drawRects(m_boxes);
        }
        if (!m_lines.isEmpty()) {
            m_painter.setPen(pen);
            m_painter.drawLines(joined(m_lines));
        }
        if (!m_sides.isEmpty()) {
            pen.setCapStyle(Qt::SquareCap);
            m_painter.setPen(pen);
            m_painter.drawLines(joined(m_sides));
        }
        m_boxes.clear();
        m_sides.clear();
        m_lines.clear();
    }

private:
    void use(const QColor &color, double width)
    {
        if (color != m_color || width != m_width) {
            flush();
            m_color = color;
            m_width = width;
        }
    }

    QPainter &m_painter;
    QColor m_color;
    double m_width = 0;
    QVector<QRectF> m_boxes;
    QVector<QLineF> m_sides;
    QVector<QLineF> m_lines;
};

void paintPageWith(QPainter &painter, const Page &page, double unitsPerMm, TextPainter &texts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    {
        Rules rules(painter);
        for (const BoxItem &box : page.boxes) {
            const QRectF r = scaled(box.rect, unitsPerMm);
            if (box.fill.isValid()) {
                rules.flush();
                painter.fillRect(r, box.fill);
            }
            if (!box.border.isValid() || box.borderWidthPt <= 0 || !box.edges)
                continue;
            const double width = box.borderWidthPt * kMmPerPoint * unitsPerMm;
            if (box.edges == BoxItem().edges) {
                rules.box(box.border, width, r);
                continue;
            }
            if (box.edges & Qt::TopEdge)
                rules.side(box.border, width, QLineF(r.topLeft(), r.topRight()));
            if (box.edges & Qt::BottomEdge)
                rules.side(box.border, width, QLineF(r.bottomLeft(), r.bottomRight()));
            if (box.edges & Qt::LeftEdge)
                rules.side(box.border, width, QLineF(r.topLeft(), r.bottomLeft()));
            if (box.edges & Qt::RightEdge)
                rules.side(box.border, width, QLineF(r.topRight(), r.bottomRight()));
        }
        for (const LineItem &line : page.lines)
            rules.line(line.color, line.widthPt * kMmPerPoint * unitsPerMm,
                       QLineF(line.from * unitsPerMm, line.to * unitsPerMm));
    }
    for (const ImageItem &image : page.images) {
        if (!image.image.isNull())
            painter.drawImage(scaled(image.rect, unitsPerMm), image.image);
    }

    texts.startPage();
    QColor color;
    for (const TextRun &run : page.texts) {
        if (run.color != color || !color.isValid()) {
            color = run.color;
            painter.setPen(color);
        }
        texts.draw(painter, run, scaled(run.rect, unitsPerMm));
    }
    painter.restore();
}

// A point size means a different number of device units on every device; fonts are
// scaled so that the text keeps its size in millimetres at unitsPerMm.
double pointScaleOf(QPainter &painter, double unitsPerMm)
{
    return unitsPerMm * 25.4 / painter.device()->logicalDpiY();
}

// Paints the pages of one document with the texts shaped once for all of them.
class DocumentPainter
{
public:
    void paint(QPainter &painter, const Page &page, double unitsPerMm)
    {
        const double pointScale = pointScaleOf(painter, unitsPerMm);
        if (!m_texts || !m_texts->suits(painter.device(), pointScale))
            m_texts.emplace(painter.device(), pointScale);
        paintPageWith(painter, page, unitsPerMm, *m_texts);
    }

private:
    std::optional<TextPainter> m_texts;
};

} // namespace

void paintPage(QPainter &painter, const Page &page, double unitsPerMm)
{
    DocumentPainter().paint(painter, page, unitsPerMm);
}

QImage renderPage(const Page &page, double dpi)
{
    const double unitsPerMm = dpi / 25.4;
    QImage image(qMax(1, qCeil(page.size.width() * unitsPerMm)),
                 qMax(1, qCeil(page.size.height() * unitsPerMm)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, unitsPerMm);
    painter.end();
    return image;
}

namespace {

// The pages (indices into the model, in printing order) as a PDF in memory, then
// completed with bookmarks and document properties and written whole or not at all.
void writePdfPages(const PageModel &model, const QList<int> &pages, const QString &path, const PdfOptions &options)
{
    auto fail = [&path](const QString &why) {
        return Error(QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\": %2")
                               .arg(path, why));
    };
    if (pages.isEmpty())
        throw fail(QStringLiteral("o relatório não tem páginas."));

    QBuffer painted;
    painted.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&painted);
        if (options.archival)
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setTitle(model.title);
        writer.setCreator(model.creator);
        writer.setPageLayout(pageLayoutFor(model.pages.at(pages.first()).size));
        QPainter painter;
        if (!painter.begin(&writer))
            throw fail(QStringLiteral("o gerador de PDF não pôde iniciar."));
        DocumentPainter document;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const Page &page = model.pages.at(pages.at(i));
            if (i > 0) {
                writer.setPageLayout(pageLayoutFor(page.size));
                writer.newPage();
            }
            document.paint(painter, page, unitsPerMmOf(writer));
        }
        painter.end();
    }
    // An entry points at the first printed copy of its page; entries of pages left
    // out of the file are left out too.
    QVector<pdfdocument::Bookmark> bookmarks;
    for (const OutlineEntry &entry : model.outline) {
        const qsizetype at = pages.indexOf(entry.page);
        if (at >= 0)
            bookmarks.append({entry.caption, int(at), entry.top});
    }
    QByteArray finished;
    try {
        finished = pdfdocument::complete(painted.data(), bookmarks,
                                         {model.author, model.subject, QDateTime::currentDateTime(), options.archival});
    } catch (const std::exception &e) {
        throw fail(QString::fromLocal8Bit(e.what()));
    }

    // QSaveFile writes beside the target and renames on commit: a failure leaves
    // neither a truncated file nor a damaged earlier one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.errorString());
    // A file system that takes only part of the bytes (a full disk, a size limit) makes
    // the write come back short without an error of its own: the system's reason is in
    // errno then.
    if (file.write(finished) != finished.size()) {
        const int reason = errno;
        const QString why = file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QString::fromLocal8Bit(std::strerror(reason ? reason : EIO));
        file.cancelWriting();
        throw fail(why);
    }
    // Flushed here, where a failure keeps the system's reason (a full disk): commit()
    // would flush and close in one step and report only that it failed.
    file.flush();
    if (file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw fail(why);
    }
    if (!file.commit())
        throw fail(file.errorString());
}

} // namespace

void writePdf(const PageModel &model, const QString &path, const PdfOptions &options)
{
    QList<int> pages;
    for (int i = 0; i < model.pages.size(); ++i)
        pages.append(i);
    writePdfPages(model, pages, path, options);
}

void printReport(const PageModel &model, QPrinter &printer)
{
    // The dialog's range ("from/to", or a list such as 1-3,5) counts pages from 1.
    QList<int> numbers;
    const bool ranged = printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty();
    for (int number = 1; number <= model.pages.size(); ++number) {
        if (!ranged || printer.pageRanges().contains(number))
            numbers.append(number);
    }
    if (numbers.isEmpty())
        throw Error(QStringLiteral("Nenhuma página do relatório no intervalo escolhido para impressão."));

    if (!model.title.isEmpty())
        printer.setDocName(model.title);

    // A PDF file chosen in the print dialog is the same file as the command line's.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QList<int> pages;
        for (int copy = 0; copy < qMax(1, printer.copyCount()); ++copy) {
            for (int number : numbers)
                pages.append(number - 1);
        }
        writePdfPages(model, pages, printer.outputFileName(), {});
        return;
    }
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(model.pages.at(numbers.first() - 1).size));

    // Where the print system cannot make copies itself, the pages are sent again.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".")
                              .arg(printer.printerName()));
    DocumentPainter document;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number : numbers) {
            const Page &page = model.pages.at(number - 1);
            if (!first) {
                printer.setPageLayout(pageLayoutFor(page.size));
                printer.newPage();
            }
            first = false;
            document.paint(painter, page, unitsPerMmOf(printer));
        }
    }
    painter.end();
}

} // namespace reporting
