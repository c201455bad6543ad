/*
 * Builds two byte layouts in memory: an uncompressed bitmap drawn pixel by pixel, and a stored
 * graphic with a short prefix. Both go through put16 and put32, which append little-endian values
 * whatever the machine's byte order, so the order of the calls is the layout itself.
 */
#include "DemoLogo.h"

#include <QtEndian>

namespace schema {

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

QByteArray demoLogoBitmap(QRgb band, QRgb mark)
{
    constexpr int width = 120;
    constexpr int height = 48;
    // The format pads rows to a multiple of four bytes; 120 pixels give 360, already a multiple,
    // so the padding below is empty at this width.
    constexpr int rowBytes = (width * 3 + 3) & ~3;
    constexpr quint32 pixelBytes = rowBytes * height;
    constexpr quint32 headerBytes = 14 + 40;

    QByteArray out;
    out.reserve(int(headerBytes + pixelBytes));
    out.append("BM", 2);
    put32(out, headerBytes + pixelBytes);
    put32(out, 0);
    put32(out, headerBytes);
    put32(out, 40);      // BITMAPINFOHEADER
    put32(out, width);
    put32(out, height);  // positive: rows stored bottom-up
    put16(out, 1);       // planes
    put16(out, 24);      // bits per pixel
    put32(out, 0);       // no compression
    put32(out, pixelBytes);
    put32(out, 2835);    // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);

    for (int y = 0; y < height; ++y) {
        // top counts from the upper edge: y = 0 gives 47, a band row. The mark covers rows 3 to 31
        // and stays clear of the band at 34.
        const int top = height - 1 - y;
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            QRgb c = qRgb(255, 255, 255);
            if (top >= 34)
                c = band;
            const int dx = x - 24, dy = top - 17;
            if (dx * dx + dy * dy <= 14 * 14)
                c = mark;
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        row.append(QByteArray(rowBytes - width * 3, '\0'));
        out.append(row);
    }
    return out;
}

QByteArray withGraphicHeader(const QByteArray &image)
{
    QByteArray out;
    put16(out, 1);
    put16(out, 0x0100);
    put32(out, quint32(image.size()));
    return out + image;
}

} // namespace schema
