#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace reporting::pdfdocument {

// The small objects every part of a written PDF is made of.
QPDFObjectHandle name(const char *text);
QPDFObjectHandle real(double value); // four decimals at most
// A new stream of the document holding the data deflated.
QPDFObjectHandle flateStream(QPDF &document, const std::string &data);

} // namespace reporting::pdfdocument
