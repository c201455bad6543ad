#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <string>
#include <vector>

namespace reporting::pdfdocument {

// A PDF file made object by object: each object is written out as soon as it is made
// and leaves memory; only where it starts in the file is kept, for the cross-reference
// table the end of the file holds. qpdf's writer, the other way to make a PDF here,
// writes a document it holds whole in memory, objects and streams, until the end;
// a file whose pages are written while the next ones are laid out needs no more than
// this, so that what it holds does not grow with the pages.
//
// Bodies are PDF syntax made with the helpers below. The file keeps a classic
// cross-reference table and no object streams.
class PdfFile
{
public:
    PdfFile();

    // A number for an object written later with write(): other objects refer to it
    // before it exists (a page to its page tree, a page to a font completed last).
    int reserve();
    void write(int number, const std::string &body);
    int add(const std::string &body);
    // A stream object: the entries of its dictionary besides its length, then its data
    // as given.
    void writeStream(int number, const std::string &entries, const std::string &data);
    int addStream(const std::string &entries, const std::string &data);
    // The same holding the data deflated (/FlateDecode).
    int addDeflated(const std::string &entries, const std::string &data);

    // Writes the cross-reference table and the trailer and gives the whole file,
    // marked as of the PDF version given ("1.4"). No object may be added after.
    QByteArray finish(int catalog, int information, const std::string &version);

private:
    void append(const char *data, qsizetype length);
    void append(const std::string &text) { append(text.data(), qsizetype(text.size())); }

    QByteArray m_out;
    std::vector<qint64> m_offsets; // by object number less one; -1: reserved, not written
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};

// The parts of a body.
std::string reference(int number);           // "12 0 R"
std::string real(double value);             // four decimals at most
std::string textString(const QString &text); // a text a reader shows (titles, properties)
std::string byteString(const std::string &bytes);

} // namespace reporting::pdfdocument
