#pragma once

#include "PageModel.h"
#include "Progress.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;

namespace reporting {

// Output of a laid-out report. Painters only draw what the page model holds; they
// never break lines or move anything.

// Paints one page with its top-left paper corner at the painter's origin,
// unitsPerMm device units to the millimetre. Fonts are scaled to match, so a page
// looks the same at any zoom on any device.
void paintPage(QPainter &painter, const Page &page, double unitsPerMm);

// The page as an image at the given resolution (96 dpi is 100% on screen; a zoom
// factor z is 96 * z), on white paper.
QImage renderPage(const Page &page, double dpi);

// The paper of a page: portrait dimensions plus orientation, so that 297 x 210
// becomes A4 landscape rather than a custom size.
QPageLayout pageLayoutFor(const QSizeF &sizeMm);

struct PdfOptions
{
    bool archival = false; // PDF/A-1b, for keeping the file for years
};

// Writes the whole report to a PDF file, one PDF page per page of the model at the
// page's paper size, fonts embedded, the model's title, creator, author and subject as
// document properties and its outline as the file's bookmarks. The file is written
// whole or not at all: an existing file of that name is replaced only once the new
// one is complete. Throws base::Error naming the path on failure.
void writePdf(const PageModel &model, const QString &path, const PdfOptions &options = {},
              const Progress &progress = {});
// The same PDF in memory, for a caller that writes it with other files (FileBatch).
// Throws base::Error with the reason alone, or base::Cancelled.
QByteArray pdfData(const PageModel &model, const PdfOptions &options = {}, const Progress &progress = {});
//
// The watcher of writePdf, pdfData and printReport hears of each page as it is written
// or printed; when it asks to stop they throw Cancelled: no file is written, and a
// printer's job is aborted.

// Prints the report on a printer the caller has set up (usually through the print
// dialog): the printer's from/to page range (none: every page) and copy count are
// honoured; the job is named after the model's title. A printer that prints to a PDF
// file writes it as writePdf does (bookmarks of the printed pages included). Throws
// base::Error when the printer cannot start or the range holds no page of the
// report.
void printReport(const PageModel &model, QPrinter &printer, const Progress &progress = {});

} // namespace reporting
