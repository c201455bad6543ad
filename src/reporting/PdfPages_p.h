#pragma once

#include "Layout.h"
#include "PageModel.h"
#include "PdfDocument_p.h"
#include "PdfTexts_p.h"
#include "Progress.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <memory>
#include <optional>

namespace reporting::pdfdocument {

// The pages of the model (indices, in the order given) written as a finished PDF
// the way complete() finishes one: texts as runs of glyphs with the fonts embedded
// (only the glyphs used; TrueType or CFF outlines), rules, fills and images. Nothing
// when a font of the pages cannot be embedded this way (a Type 1 font, a licence that
// forbids it, a face the family lacks). Throws std::exception when the document
// cannot be made, and Cancelled when the watcher, told of each page, asks to stop.
std::optional<QByteArray> writePages(const PageModel &model, const QList<int> &pages, const QVector<Bookmark> &bookmarks,
                                     const Properties &properties, const Progress &progress = {});

// The same writer taking the pages one at a time, each drawn, deflated and written
// out as objects of a file of its own as it comes, then let go; texts not known yet
// (page numbers) come last. The texts come as glyphs (TextGlyphMaker, on the thread
// that laid them out), with the faces met first on that page and, at the end, the
// characters of every face: the writer shapes nothing and holds no Qt font object.
// It is called on one thread at a time. Throws NotEmbeddable (PdfFonts_p.h) where
// writePages gives nothing, std::exception where it throws.
class PageStream
{
public:
    PageStream();
    ~PageStream();

    // glyphs: of each of page.texts (those at the indices of later left empty);
    // later: indices into page.texts of the texts that come with addLater.
    void add(const Page &page, const QVector<TextGlyphs> &glyphs, std::vector<FontProgram> faces,
             const QList<qsizetype> &later);
    void addLater(const QVector<PageText> &texts, const QVector<TextGlyphs> &glyphs, std::vector<FontProgram> faces);
    // The finished file.
    QByteArray finish(const QString &title, const QString &creator, const QVector<Bookmark> &bookmarks,
                      const Properties &properties, std::vector<std::map<quint32, QString>> characters);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace reporting::pdfdocument
