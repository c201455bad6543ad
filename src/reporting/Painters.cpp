#include "Painters.h"

#include "PdfPages_p.h"
#include "Rules_p.h"
#include "ShapedLine.h"
#include "TextMetrics.h"
#include "base/Error.h"
#include "FileBatch.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QLoggingCategory>
#include <QPdfWriter>
#include <QPrinter>
#include <QSet>

#include <deque>
#include <optional>

namespace reporting {

QPageLayout pageLayoutFor(const QSizeF &sizeMm)
{
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

namespace {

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
        const auto it = font.lines.insert(run.text, ShapedLine::shape(font.font, run.text, m_device));
        drawLine(painter, *it, run.alignment, box);
    }

private:
    struct Font
    {
        FontSpec wanted;
        QFont font;
        QSet<QString> seen;
        QHash<QString, ShapedLine> lines;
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

    static void drawLine(QPainter &painter, const ShapedLine &line, Qt::Alignment alignment, const QRectF &box)
    {
        const QPointF origin = line.origin(alignment, box);
        for (const QGlyphRun &glyphs : line.glyphs)
            painter.drawGlyphRun(origin, glyphs);
    }

    QPaintDevice *m_device;
    double m_pointScale;
    std::deque<Font> m_fonts;
    const Font *m_font = nullptr; // the painter's font, once set here
};

// Rules drawn on a painter, gathered per pen.
void drawRules(QPainter &painter, const RulePen &pen, const QVector<QRectF> &boxes, const QVector<QLineF> &lines,
               const QVector<QLineF> &sides)
{
    QPen qpen(pen.color, pen.width);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    painter.setBrush(Qt::NoBrush);
    if (!boxes.isEmpty()) {
        painter.setPen(qpen);
        painter.drawRects(boxes);
    }
    if (!lines.isEmpty()) {
        painter.setPen(qpen);
        painter.drawLines(lines);
    }
    if (!sides.isEmpty()) {
        qpen.setCapStyle(Qt::SquareCap);
        painter.setPen(qpen);
        painter.drawLines(sides);
    }
}

void paintPageWith(QPainter &painter, const Page &page, double unitsPerMm, TextPainter &texts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    drawBoxesAndLines(
        page, unitsPerMm, [&painter](const QRectF &r, const QColor &fill) { painter.fillRect(r, fill); },
        [&painter](const RulePen &pen, const QVector<QRectF> &boxes, const QVector<QLineF> &lines,
                   const QVector<QLineF> &sides) { drawRules(painter, pen, boxes, lines, sides); });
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

// Which PDF writer wrote a file and why, at info level; off until
// QT_LOGGING_RULES="r08.pdf=true" (or "r08.*=true", or a program's --verbose).
Q_LOGGING_CATEGORY(lcPdf, "r08.pdf", QtWarningMsg)

// The pages (indices into the model, in printing order) as Qt's PDF writer paints
// them.
QByteArray paintedByQt(const PageModel &model, const QList<int> &pages, const PdfOptions &options,
                       const Progress &progress)
{
    QBuffer painted;
    painted.open(QIODevice::WriteOnly);
    QPdfWriter writer(&painted);
    if (options.archival)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setTitle(model.title);
    writer.setCreator(model.creator);
    writer.setPageLayout(pageLayoutFor(model.pages.at(pages.first()).size));
    QPainter painter;
    if (!painter.begin(&writer))
        throw base::Error(base::Error::Kind::Output, QStringLiteral("o gerador de PDF não pôde iniciar."));
    DocumentPainter document;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        reportProgress(progress, ProgressStep::Stage::Printing, int(i) + 1);
        const Page &page = model.pages.at(pages.at(i));
        if (i > 0) {
            writer.setPageLayout(pageLayoutFor(page.size));
            writer.newPage();
        }
        document.paint(painter, page, unitsPerMmOf(writer));
    }
    painter.end();
    return painted.data();
}

// The pages (indices into the model, in printing order) as a PDF in memory, completed
// with bookmarks and document properties. Throws base::Error with the reason alone.
QByteArray pdfPages(const PageModel &model, const QList<int> &pages, const PdfOptions &options,
                    const Progress &progress)
{
    if (pages.isEmpty())
        throw base::Error(base::Error::Kind::Output, QStringLiteral("o relatório não tem páginas."));

    // An entry points at the first printed copy of its page; entries of pages left
    // out of the file are left out too.
    QVector<pdfdocument::Bookmark> bookmarks;
    for (const OutlineEntry &entry : model.outline) {
        const qsizetype at = pages.indexOf(entry.page);
        if (at >= 0)
            bookmarks.append({entry.caption, int(at), entry.top});
    }
    const pdfdocument::Properties properties{model.author, model.subject, QDateTime::currentDateTime(),
                                             options.archival};
    try {
        // The module's own writer makes the common file much faster than Qt's, which
        // remains for archival files (PDF/A asks for more than pages) and for fonts
        // the own writer cannot embed.
        std::optional<QByteArray> written;
        if (!options.archival)
            written = pdfdocument::writePages(model, pages, bookmarks, properties, progress);
        if (written)
            qCInfo(lcPdf) << "escritor próprio:" << pages.size() << "páginas";
        else
            qCInfo(lcPdf) << "QPdfWriter:" << pages.size() << "páginas"
                          << (options.archival ? "(arquivo PDF/A)" : "(uma fonte que o escritor próprio não embute)");
        return written ? *written
                       : pdfdocument::complete(paintedByQt(model, pages, options, progress), bookmarks, properties);
    } catch (const base::Cancelled &) {
        throw;
    } catch (const base::Error &) {
        throw;
    } catch (const std::exception &e) {
        throw base::Error(base::Error::Kind::Output, QString::fromLocal8Bit(e.what()));
    }
}

const QString kPdfFile = QStringLiteral("arquivo PDF");

// The pages as a PDF file, written whole or not at all.
void writePdfPages(const PageModel &model, const QList<int> &pages, const QString &path, const PdfOptions &options,
                   const Progress &progress)
{
    QByteArray finished;
    try {
        finished = pdfPages(model, pages, options, progress);
    } catch (const base::Error &e) {
        throw writeError(kPdfFile, path, e.message());
    }
    FileBatch file;
    file.add(path, finished, kPdfFile);
    file.commit();
}

QList<int> everyPage(const PageModel &model)
{
    QList<int> pages;
    for (int i = 0; i < model.pages.size(); ++i)
        pages.append(i);
    return pages;
}

} // namespace

void writePdf(const PageModel &model, const QString &path, const PdfOptions &options, const Progress &progress)
{
    writePdfPages(model, everyPage(model), path, options, progress);
}

QByteArray pdfData(const PageModel &model, const PdfOptions &options, const Progress &progress)
{
    return pdfPages(model, everyPage(model), options, progress);
}

void printReport(const PageModel &model, QPrinter &printer, const Progress &progress)
{
    // The dialog's range ("from/to", or a list such as 1-3,5) counts pages from 1.
    QList<int> numbers;
    const bool ranged = printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty();
    for (int number = 1; number <= model.pages.size(); ++number) {
        if (!ranged || printer.pageRanges().contains(number))
            numbers.append(number);
    }
    if (numbers.isEmpty())
        throw base::Error(base::Error::Kind::Output, QStringLiteral("Nenhuma página do relatório no intervalo escolhido para impressão."));

    if (!model.title.isEmpty())
        printer.setDocName(model.title);

    // A PDF file chosen in the print dialog is the same file as the command line's.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QList<int> pages;
        for (int copy = 0; copy < qMax(1, printer.copyCount()); ++copy) {
            for (int number : numbers)
                pages.append(number - 1);
        }
        writePdfPages(model, pages, printer.outputFileName(), {}, progress);
        return;
    }
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(model.pages.at(numbers.first() - 1).size));

    // Where the print system cannot make copies itself, the pages are sent again.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer))
        throw base::Error(base::Error::Kind::Output, QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".")
                              .arg(printer.printerName()));
    DocumentPainter document;
    bool first = true;
    int printed = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number : numbers) {
            try {
                reportProgress(progress, ProgressStep::Stage::Printing, ++printed);
            } catch (const base::Cancelled &) {
                // What the printer has of the job is thrown away.
                printer.abort();
                painter.end();
                throw;
            }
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
