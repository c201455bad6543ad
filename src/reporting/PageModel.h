#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

namespace reporting {

class TextShapes;

// The laid-out report: pages of positioned primitives, all lengths in millimetres
// from the top-left corner of the paper. Plain data, produced by the layout pass and
// consumed by the painters (PDF, printer, preview image). Painters never decide
// layout: every line break and position is already here.

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

struct TextRun
{
    QRectF rect;          // the box the text is aligned in
    QString text;         // one line; layout has already broken lines
    FontSpec font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

struct BoxItem
{
    QRectF rect;
    QColor fill;          // invalid: not filled
    QColor border;        // invalid: no border
    double borderWidthPt = 0.5;
    // The sides the border is drawn on; a cell leaves out the side a neighbour draws.
    Qt::Edges edges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
};

struct LineItem
{
    QPointF from, to;
    double widthPt = 0.75;
    QColor color = Qt::black;
};

struct ImageItem
{
    QRectF rect;          // the image is stretched to this box
    QImage image;
};

// Items of one page in painting order: boxes first, then lines, images and texts,
// so that text is never hidden under a fill.
struct Page
{
    QSizeF size;          // paper size in mm (A4 landscape: 297 x 210)
    QVector<BoxItem> boxes;
    QVector<LineItem> lines;
    QVector<ImageItem> images;
    QVector<TextRun> texts;
};

// An entry of the document's outline (a PDF viewer's bookmarks pane): where a band
// or group that declared one landed.
struct OutlineEntry
{
    QString caption;
    int page = 0;         // index into PageModel::pages
    double top = 0;       // mm from the top of the paper
};

struct PageModel
{
    QString title;        // document title (PDF metadata, print job name)
    QString creator;      // the program that made the document (PDF metadata)
    QString author;       // document author and subject (PDF metadata); may be empty
    QString subject;
    QVector<Page> pages;
    QVector<OutlineEntry> outline; // in the order the entries printed
    // The texts as layout shaped them to measure them (null for a model made by
    // hand): the PDF writer draws them from there, and adds those it draws anew.
    std::shared_ptr<TextShapes> shapes;
};

} // namespace reporting
