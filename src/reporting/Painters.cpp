#include "Painters.h"

#include "PdfDocument_p.h"
#include "TextMetrics.h"
#include "Error.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace reporting {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

QPen penFor(const QColor &color, double widthPt, double unitsPerMm)
{
    QPen pen(color, widthPt * kMmPerPoint * unitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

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

} // namespace

void paintPage(QPainter &painter, const Page &page, double unitsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    for (const BoxItem &box : page.boxes) {
        const QRectF r = scaled(box.rect, unitsPerMm);
        if (box.fill.isValid())
            painter.fillRect(r, box.fill);
        if (!box.border.isValid() || box.borderWidthPt <= 0 || !box.edges)
            continue;
        QPen pen = penFor(box.border, box.borderWidthPt, unitsPerMm);
        if (box.edges == BoxItem().edges) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            continue;
        }
        // Square caps close the corners where two drawn sides meet.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        if (box.edges & Qt::TopEdge)
            painter.drawLine(r.topLeft(), r.topRight());
        if (box.edges & Qt::BottomEdge)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (box.edges & Qt::LeftEdge)
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (box.edges & Qt::RightEdge)
            painter.drawLine(r.topRight(), r.bottomRight());
    }
    for (const LineItem &line : page.lines) {
        painter.setPen(penFor(line.color, line.widthPt, unitsPerMm));
        painter.drawLine(line.from * unitsPerMm, line.to * unitsPerMm);
    }
    for (const ImageItem &image : page.images) {
        if (!image.image.isNull())
            painter.drawImage(scaled(image.rect, unitsPerMm), image.image);
    }

    // A point size means a different number of device units on every device; scale
    // it so that the text keeps its size in millimetres at unitsPerMm.
    const double pointScale = unitsPerMm * 25.4 / painter.device()->logicalDpiY();
    FontSpec current;
    painter.setFont(TextMetrics::font(current, pointScale));
    for (const TextRun &run : page.texts) {
        if (!(run.font == current)) {
            current = run.font;
            painter.setFont(TextMetrics::font(current, pointScale));
        }
        painter.setPen(run.color);
        painter.drawText(scaled(run.rect, unitsPerMm),
                         int(run.alignment) | Qt::TextSingleLine | Qt::TextDontClip, run.text);
    }
    painter.restore();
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
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const Page &page = model.pages.at(pages.at(i));
            if (i > 0) {
                writer.setPageLayout(pageLayoutFor(page.size));
                writer.newPage();
            }
            paintPage(painter, page, unitsPerMmOf(writer));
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
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number : numbers) {
            const Page &page = model.pages.at(number - 1);
            if (!first) {
                printer.setPageLayout(pageLayoutFor(page.size));
                printer.newPage();
            }
            first = false;
            paintPage(painter, page, unitsPerMmOf(printer));
        }
    }
    painter.end();
}

} // namespace reporting
