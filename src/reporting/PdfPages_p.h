#pragma once

#include "PageModel.h"
#include "PdfDocument_p.h"
#include "Progress.h"

#include <QByteArray>
#include <QList>
#include <QVector>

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

} // namespace reporting::pdfdocument
