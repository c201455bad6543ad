#pragma once

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <string>

class QPDF;

namespace reporting::pdfdocument {

// A bookmark of the finished file: its caption, the page (index into the file's
// pages) and the height on it, in millimetres from the top of the paper.
struct Bookmark
{
    QString caption;
    int page = 0;
    double top = 0;
};

struct Properties
{
    QString author;   // added to the document information when not empty
    QString subject;
    QDateTime when;   // creation and modification time
    bool archival = false; // the file is PDF/A-1b: its XMP metadata says so
};

// The time a file states as its creation and modification: the properties' (or now)
// to the whole second.
QDateTime creationTime(const Properties &properties);
// The same instant as the document information writes it ("D:20240305142233-03'00'").
QString pdfDate(const QDateTime &when);
// An XMP packet holding exactly what the document information holds.
QByteArray xmpPacket(const QString &title, const QString &author, const QString &subject, const QString &creator,
                     const QString &producer, const QDateTime &when, bool archival);

// Takes a PDF as QPdfWriter wrote it and returns the same document with an outline
// (one entry per bookmark, in order, opened in the viewer's bookmarks pane) and its
// document information completed: author, subject and dates, with XMP metadata that
// states the same values, as PDF/A requires. Content streams are copied as they are;
// the file keeps a classic cross-reference table and no object streams. Throws
// std::exception (qpdf's) when the input cannot be read.
QByteArray complete(const QByteArray &pdf, const QVector<Bookmark> &bookmarks, const Properties &properties);

// Adds the outline and the document information to a document and writes it out,
// marked as of the given PDF version or a later one its parts need.
QByteArray finish(QPDF &document, const QVector<Bookmark> &bookmarks, const Properties &properties,
                  const std::string &minimumVersion = "1.4");

} // namespace reporting::pdfdocument
