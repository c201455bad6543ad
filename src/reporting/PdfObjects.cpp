#include "PdfObjects_p.h"

#include <zlib.h>

#include <stdexcept>

namespace reporting::pdfdocument {

namespace {

// Page streams are large and written once: a fast level keeps most of the gain.
constexpr int kDeflateLevel = 1;

std::string deflated(const std::string &data)
{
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

QPDFObjectHandle name(const char *text)
{
    return QPDFObjectHandle::newName(text);
}

QPDFObjectHandle real(double value)
{
    return QPDFObjectHandle::newReal(value, 4, true);
}

QPDFObjectHandle flateStream(QPDF &document, const std::string &data)
{
    QPDFObjectHandle stream = document.newStream();
    stream.replaceStreamData(deflated(data), name("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

} // namespace reporting::pdfdocument
