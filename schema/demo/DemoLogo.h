#pragma once

#include <QByteArray>
#include <QRgb>

namespace schema {

// A small company logo for the demo plant: a Windows bitmap file image (24 bits,
// "BM" header first) with a coloured band and a round mark.
QByteArray demoLogoBitmap(QRgb band, QRgb mark);

// The value with the 8-byte graphic header that the host's component library
// writes before stored graphics: count 1, type 0x0100, size of the image (all
// little-endian).
QByteArray withGraphicHeader(const QByteArray &image);

} // namespace schema
