#include "PdfStream.h"

#include "base/Error.h"
#include "PdfFonts_p.h"
#include "PdfPages_p.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace reporting {

namespace {

Q_LOGGING_CATEGORY(lcPdfStream, "r08.pdf", QtWarningMsg)

// Pages waiting for the writer at most: layout waits while the writer is that far
// behind, so that the pages waiting never add up to the document's.
constexpr size_t kWaiting = 4;

} // namespace

struct PdfStream::Private
{
    // A page to write, or (last) what the document needs to be finished.
    struct Item
    {
        Page page;
        QList<qsizetype> numbered;
        bool last = false;
        QVector<PageText> numbers;
        QString title, creator;
        QVector<pdfdocument::Bookmark> bookmarks;
        pdfdocument::Properties properties;
    };

    // Guarded by mutex: the queue, the flags and the outcome.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool abandoned = false;     // the caller stopped: the writer ends without finishing
    bool failed = false;        // the writer stopped on an error
    bool notEmbeddable = false;
    bool ended = false;         // the writer is done, whichever way
    int written = 0;            // pages written so far
    QString error;
    QByteArray file;

    // The caller's alone.
    Progress progress;
    QVector<PageText> numbers;
    int pages = 0;
    int told = 0;               // pages written the watcher has heard of
    std::unique_ptr<QThread> writer;

    // Tells the watcher of the pages written since it last heard.
    void tell(int upTo);

    void run();
    bool take(Item &item);
    void fail(bool embeddable, const QString &reason);
};

// The writer thread's loop: one page at a time, as they come, then the end.
void PdfStream::Private::run()
{
    try {
        pdfdocument::PageStream stream;
        Item item;
        while (take(item)) {
            if (!item.last) {
                stream.add(item.page, item.numbered);
                item.page = Page(); // the page leaves memory once written
                const std::lock_guard lock(mutex);
                ++written;
                changed.notify_all();
                continue;
            }
            stream.addLater(item.numbers);
            QByteArray finished = stream.finish(item.title, item.creator, item.bookmarks, item.properties);
            const std::lock_guard lock(mutex);
            file = std::move(finished);
            ended = true;
            changed.notify_all();
            return;
        }
    } catch (const pdfdocument::NotEmbeddable &) {
        fail(false, QString());
    } catch (const std::exception &e) {
        fail(true, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fail(true, QStringLiteral("erro inesperado ao gravar o PDF."));
    }
}

bool PdfStream::Private::take(Item &item)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return abandoned || !queue.empty(); });
    if (abandoned)
        return false;
    item = std::move(queue.front());
    queue.pop_front();
    changed.notify_all();
    return true;
}

void PdfStream::Private::fail(bool embeddable, const QString &reason)
{
    const std::lock_guard lock(mutex);
    failed = true;
    ended = true;
    notEmbeddable = !embeddable;
    error = reason;
    queue.clear();
    changed.notify_all();
}

void PdfStream::Private::tell(int upTo)
{
    while (told < upTo)
        reportProgress(progress, ProgressStep::Stage::Printing, ++told);
}

PdfStream::PdfStream(const Progress &progress) : d(std::make_unique<Private>())
{
    d->progress = progress;
    d->writer.reset(QThread::create([this] { d->run(); }));
    d->writer->start();
}

PdfStream::~PdfStream()
{
    {
        const std::lock_guard lock(d->mutex);
        d->abandoned = true;
        d->queue.clear();
    }
    d->changed.notify_all();
    d->writer->wait();
}

void PdfStream::page(int, Page page, const QList<qsizetype> &numbered)
{
    ++d->pages;
    int written = 0;
    {
        std::unique_lock lock(d->mutex);
        d->changed.wait(lock, [this] { return d->failed || d->queue.size() < kWaiting; });
        // When the writer failed, finish() says why; layout has nothing to gain from
        // hearing it sooner.
        if (!d->failed) {
            d->queue.push_back({std::move(page), numbered, false, {}, {}, {}, {}, {}});
            d->changed.notify_all();
        }
        written = d->written;
    }
    d->tell(written);
}

void PdfStream::pageNumbers(const QVector<PageText> &texts)
{
    d->numbers = texts;
}

std::optional<QByteArray> PdfStream::finish(const PageModel &model)
{
    if (d->pages == 0)
        throw base::Error(base::Error::Kind::Output, QStringLiteral("o relatório não tem páginas."));
    Private::Item last;
    last.last = true;
    last.numbers = std::move(d->numbers);
    last.title = model.title;
    last.creator = model.creator;
    for (const OutlineEntry &entry : model.outline)
        last.bookmarks.append({entry.caption, entry.page, entry.top});
    last.properties = {model.author, model.subject, QDateTime::currentDateTime(), false};
    {
        const std::lock_guard lock(d->mutex);
        if (!d->failed)
            d->queue.push_back(std::move(last));
    }
    d->changed.notify_all();
    for (;;) {
        int written = 0;
        bool ended = false;
        {
            std::unique_lock lock(d->mutex);
            d->changed.wait(lock, [this] { return d->ended || d->written > d->told; });
            written = d->written;
            ended = d->ended;
        }
        d->tell(written);
        if (ended)
            break;
    }
    d->writer->wait();

    const std::lock_guard lock(d->mutex);
    if (d->notEmbeddable) {
        qCInfo(lcPdfStream) << "uma fonte que o escritor próprio não embute: o relatório é montado de novo";
        return std::nullopt;
    }
    if (d->failed)
        throw base::Error(base::Error::Kind::Output, d->error);
    qCInfo(lcPdfStream) << "escritor próprio, páginas gravadas enquanto montadas:" << d->pages << "páginas";
    return std::move(d->file);
}

} // namespace reporting
