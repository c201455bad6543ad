#pragma once

#include "Layout.h"
#include "PageModel.h"
#include "Progress.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <memory>
#include <optional>

namespace reporting {

// A PDF written while its report is laid out: layout (layoutReport with this as its
// sink) hands over each page as it is finished and goes on with the next while a
// thread of this object's own writes it (texts shaped, content drawn and deflated,
// objects made); a page leaves memory once written. The page numbers ("page N of M")
// are drawn last, each page's in a content stream of its own, at the same places as
// when the count is known from the start.
//
// The watcher hears on the caller's thread of each page written (the Printing step),
// as layout hands over the next pages and while finish() waits; when it asks to stop,
// the call that told it throws Cancelled.
//
// Threads: a PdfStream is made, fed and finished on one thread, the caller's. Its
// writer thread, started by the constructor, alone owns the PDF document, its fonts
// and the texts shaped for it; pages and page numbers go over to it by value through
// one queue. The writer ends before finish() returns, or, when layout stops half-way
// (an error, a cancel), before the destructor returns: nothing of it outlives the
// object, and the caller's watcher, callbacks and data sources are never called from
// the writer.
class PdfStream : public PageSink
{
public:
    explicit PdfStream(const Progress &progress = {});
    ~PdfStream() override;
    PdfStream(const PdfStream &) = delete;
    PdfStream &operator=(const PdfStream &) = delete;

    void page(int index, Page page, const QList<qsizetype> &numbered) override;
    void pageNumbers(const QVector<PageText> &texts) override;

    // Waits for the writer and returns the finished file, with the model's title,
    // creator, author and subject as document properties and its outline as
    // bookmarks, as writePdf writes them. Nothing when a font of the pages cannot be
    // embedded by this writer: the caller lays the report out again for pdfData, whose
    // other writer can. Throws base::Error with the reason alone.
    std::optional<QByteArray> finish(const PageModel &model);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace reporting
