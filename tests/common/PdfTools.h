#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Reads back a PDF with poppler's command-line tools, the way a user's viewer sees it.
namespace pdftools {

// The text of pages first..last (0: to the end), laid out as on the page.
QString text(const QString &path, int first = 1, int last = 0);
// The text of every page, one entry per page.
QStringList pageTexts(const QString &path);
// The words of every page with their boxes in points from the page's top-left
// corner, in reading order, as pdftotext -bbox finds them.
struct Word
{
    int page = 0; // from 1
    QString text;
    QRectF box;
};
QList<Word> words(const QString &path);
// The output of pdfinfo / pdffonts, as printed.
QString info(const QString &path);
QString fonts(const QString &path);
// pdfinfo -meta: the XMP metadata packet.
QString metadata(const QString &path);

// The file's bookmarks, as qpdf reads them: "caption @ page" (pages from 1), in order.
QStringList outline(const QString &path);
// The document's objects as qpdf's JSON shows them (key "qpdf" of its output).
QJsonObject objects(const QString &path);
// qpdf --check: nothing when qpdf finds the file's structure whole (a cross-reference
// table it has to repair, a stream of the wrong length is a warning), else what it says.
QString structureFaults(const QString &path);
// The data of a stream object ("obj:12 0 R" as objects() names it), decoded.
QByteArray streamData(const QString &path, const QString &object);

// The first family whose regular face has the given kind of outlines: "glyf"
// (TrueType), "CFF " (PostScript outlines in an OpenType file) or none of the two
// (a Type 1 file, which only Qt's PDF writer embeds). Empty when the machine has none.
QString familyWithOutlines(const QByteArray &table);

// Page n (from 1) as poppler draws it at the given resolution.
QImage page(const QString &path, int n, int dpi);

} // namespace pdftools
