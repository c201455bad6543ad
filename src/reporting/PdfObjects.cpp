/*
 * Builds a PDF file in one growing buffer, with the syntax helpers its callers need for object
 * bodies. A number comes from reserve, directly or through add and addStream, and the object's
 * place is noted when its bytes are written. Output goes through append, which also feeds the hash
 * for the file's identifier. Last, finish turns the noted places into the cross-reference table
 * and gives the buffer away, so each reserved number must have been written by then.
 */
#include "PdfObjects_p.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace reporting::pdfdocument {

namespace {

// Page streams are large and written once: a fast level keeps most of the gain.
constexpr int kDeflateLevel = 1;

std::string deflated(const std::string &data)
{
    // The bound is the most the data can take when deflated; compress2 then sets size to what it
    // really took, and the string is cut to that.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
                  uLong(data.size()), kDeflateLevel)
        != Z_OK)
        throw std::runtime_error("compression failed");
    out.resize(size);
    return out;
}

} // namespace

PdfFile::PdfFile()
{
    // The version is set when the file is finished, in the same room; the second line's
    // high bytes tell transfer programs the file is binary.
    append("%PDF-1.4\n%\xbf\xf7\xa2\xfe\n");
}

void PdfFile::append(const char *data, qsizetype length)
{
    m_out.append(data, length);
    m_hash.addData(QByteArrayView(data, length));
}

int PdfFile::reserve()
{
    // Numbers start at 1, as object 0 belongs to the table's free list: the first call stores at
    // index 0 and returns 1.
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void PdfFile::write(int number, const std::string &body)
{
    // Taken before the header goes out, because the table must point at the object's number, not
    // at its body.
    m_offsets[size_t(number - 1)] = m_out.size();
    append(std::to_string(number) + " 0 obj\n");
    append(body);
    append("\nendobj\n");
}

int PdfFile::add(const std::string &body)
{
    const int number = reserve();
    write(number, body);
    return number;
}

void PdfFile::writeStream(int number, const std::string &entries, const std::string &data)
{
    m_offsets[size_t(number - 1)] = m_out.size();
    // The length counts the data alone, without the line end written before "endstream".
    append(std::to_string(number) + " 0 obj\n<< " + entries + (entries.empty() ? "" : " ") + "/Length "
           + std::to_string(data.size()) + " >>\nstream\n");
    append(data);
    // An end of line before "endstream", as PDF/A asks.
    append("\nendstream\nendobj\n");
}

int PdfFile::addStream(const std::string &entries, const std::string &data)
{
    const int number = reserve();
    writeStream(number, entries, data);
    return number;
}

int PdfFile::addDeflated(const std::string &entries, const std::string &data)
{
    return addStream("/Filter /FlateDecode" + (entries.empty() ? std::string() : ' ' + entries), deflated(data));
}

QByteArray PdfFile::finish(int catalog, int information, const std::string &version)
{
    // Noted before the table is appended, as "startxref" has to give the table's first byte.
    const qint64 table = m_out.size();
    std::string xref = "xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (const qint64 offset : m_offsets) {
        if (offset < 0)
            throw std::logic_error("a PDF object was reserved and never written");
        // Readers find entries by position, so each must be exactly 20 bytes, its space and line
        // end included: offset 1234 gives "0000001234 00000 n " and a newline.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        xref += entry;
    }
    append(xref);
    // The file's identifier: the same file gives the same one.
    const std::string id = '<' + m_hash.result().toHex().toStdString() + '>';
    // The size counts object 0 as well. A file newly made has the same identifier twice; the
    // second would differ only after an update.
    append("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root " + reference(catalog) + " /Info "
           + reference(information) + " /ID [" + id + ' ' + id + "] >>\nstartxref\n" + std::to_string(table)
           + "\n%%EOF\n");
    // The version's three characters follow "%PDF-" at bytes 5 to 7. Replacing them with as many
    // moves nothing, so the offsets stay right.
    if (version.size() == 3)
        m_out.replace(5, 3, version.data(), 3);
    return std::move(m_out);
}

std::string reference(int number)
{
    return std::to_string(number) + " 0 R";
}

std::string real(double value)
{
    // Rounding to whole ten-thousandths first avoids exponents, which PDF numbers may not have,
    // and "-0": -3.14159 becomes -31416 and then "-3.1416", while -0.00001 becomes plain "0".
    long long scaled = std::llround(value * 10000.0);
    std::string out;
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    out += std::to_string(scaled / 10000);
    int fraction = int(scaled % 10000);
    if (fraction == 0)
        return out;
    char decimals[6] = {'.', char('0' + fraction / 1000), char('0' + fraction / 100 % 10),
                        char('0' + fraction / 10 % 10), char('0' + fraction % 10), 0};
    int length = 5;
    // The fraction is not zero here, so the loop stops at a digit: ".5000" is cut to ".5".
    while (decimals[length - 1] == '0')
        --length;
    out.append(decimals, size_t(length));
    return out;
}

std::string byteString(const std::string &bytes)
{
    std::string out = "(";
    for (const char c : bytes) {
        // Parentheses delimit the string and a backslash starts an escape, so all three are
        // written escaped.
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c < ' ' || c == 127) {
            // Three octal digits are written even for small values, so a digit that follows is not
            // read as part of the escape.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", unsigned(quint8(c)));
            out += octal;
        } else {
            out += c;
        }
    }
    return out + ')';
}

std::string textString(const QString &text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 127; });
    if (plain)
        return byteString(text.toStdString());
    // Anything else as UTF-16, big end first, after its byte-order mark.
    std::string out = "<feff";
    char unit[5];
    for (const QChar c : text) {
        // A QString already holds UTF-16, so a character outside the basic plane goes out as its
        // two surrogates. The text "é" gives <feff00e9>.
        std::snprintf(unit, sizeof unit, "%04x", unsigned(c.unicode()));
        out += unit;
    }
    return out + '>';
}

} // namespace reporting::pdfdocument
