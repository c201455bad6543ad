/*
 * Reads the metrics of a TrueType font from its tables and writes a smaller font program with
 * chosen outlines. Objects come from from(), which checks the table sizes and keeps loca, glyf and
 * hmtx for advance() and subset() to read. Table fields are big-endian: u16, s16 and u32 read
 * them, giving 0 past the end of the data, and put16 and put32 write them.
 */
#include "TrueTypeFont_p.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace reporting::pdfdocument {

namespace {

quint16 u16(const QByteArray &data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

qint16 s16(const QByteArray &data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void put16(QByteArray &out, quint16 value)
{
    const char bytes[2] = {char(value >> 8), char(value)};
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// Adds the data as big-endian 32-bit words, wrapping on overflow. A short last word is filled with
// zeros, so 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304, the same sum as the padded
// table in the file.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | quint8(at + i < data.size() ? data.at(at + i) : 0);
        sum += word;
    }
    return sum;
}

// The font's PostScript name: name 6 of the name table, in a Windows (UTF-16) or
// Macintosh (Roman) record.
QByteArray postScriptNameOf(const QByteArray &name)
{
    const int count = u16(name, 2);
    const int strings = u16(name, 4);
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header: platform at 0, name number at 6, length at
        // 8, and at 10 an offset counted from the string area.
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (u16(name, record + 6) != 6)
            continue;
        const int platform = u16(name, record);
        const qsizetype length = u16(name, record + 8);
        const qsizetype at = strings + u16(name, record + 10);
        if (at + length > name.size())
            continue;
        QByteArray text;
        if (platform == 3 || platform == 0) {
            // Keeps the low seven bits of each UTF-16 unit, enough for the ASCII of a PostScript
            // name.
            for (qsizetype c = at; c + 1 < at + length; c += 2)
                text.append(char(u16(name, c) & 0x7f));
        } else if (platform == 1) {
            text = name.mid(at, length);
        }
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// A name PDF can carry as it is: printable characters without PDF delimiters.
QByteArray pdfNameOf(const QByteArray &name, const QRawFont &font)
{
    QByteArray out;
    // Without a PostScript name, family and style stand in: "My Font" and "Bold" give MyFontBold.
    const QByteArray source = !name.isEmpty() ? name : (font.familyName() + font.styleName()).toLatin1();
    for (const char c : source) {
        if (c > ' ' && c < 127 && !QByteArray("()<>[]{}/%#").contains(c))
            out.append(c);
    }
    return out.isEmpty() ? QByteArray("Font") : out;
}

} // namespace

QByteArray TrueTypeFont::table(const char *tag) const
{
    return m_font.fontTable(tag);
}

std::optional<TrueTypeFont> TrueTypeFont::from(const QRawFont &font)
{
    TrueTypeFont f;
    f.m_font = font;
    const QByteArray head = f.table("head");
    const QByteArray maxp = f.table("maxp");
    const QByteArray hhea = f.table("hhea");
    f.m_loca = f.table("loca");
    f.m_glyf = f.table("glyf");
    f.m_hmtx = f.table("hmtx");
    // These sizes cover the fixed offsets read below and the bytes subset() overwrites in head.
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || f.m_loca.isEmpty() || f.m_glyf.isEmpty()
        || f.m_hmtx.size() < 4)
        return std::nullopt;
    const QByteArray os2 = f.table("OS/2");
    // Restricted licence, or bitmaps only: the outlines may not be embedded.
    if (os2.size() >= 10 && (u16(os2, 8) & 0x0202))
        return std::nullopt;

    // The lower bound also keeps thousandths() from dividing by zero.
    f.m_unitsPerEm = qMax(16, int(u16(head, 18)));
    f.m_bbox[0] = s16(head, 36);
    f.m_bbox[1] = s16(head, 38);
    f.m_bbox[2] = s16(head, 40);
    f.m_bbox[3] = s16(head, 42);
    f.m_longOffsets = s16(head, 50) == 1;
    f.m_glyphCount = u16(maxp, 4);
    f.m_ascent = s16(hhea, 4);
    f.m_descent = s16(hhea, 6);
    // Limited to the whole 4-byte entries hmtx holds, so advance() stays inside the table.
    f.m_hMetrics = qBound(1, int(u16(hhea, 34)), int(f.m_hmtx.size() / 4));
    // OS/2 has a cap height only from version 2; otherwise the ascent is used.
    f.m_capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : f.m_ascent;
    const QByteArray post = f.table("post");
    if (post.size() >= 16) {
        // A signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
        f.m_italicAngle = qint32(u32(post, 4)) / 65536.0;
        f.m_fixedPitch = u32(post, 12) != 0;
    }
    // loca has one entry more than there are glyphs, marking the end of the last: 100 glyphs with
    // short offsets need 202 bytes.
    if (f.m_loca.size() < (f.m_glyphCount + 1) * (f.m_longOffsets ? 4 : 2))
        return std::nullopt;
    f.m_postScriptName = pdfNameOf(postScriptNameOf(f.table("name")), font);
    return f;
}

double TrueTypeFont::advance(quint32 glyph) const
{
    // Glyphs past the last full entry share its advance: with 3 entries, glyph 10 reads entry 2,
    // at byte 8.
    const int metric = qMin(int(glyph), m_hMetrics - 1);
    return thousandths(u16(m_hmtx, qsizetype(metric) * 4));
}

QVector<double> TrueTypeFont::boundingBox() const
{
    return {thousandths(m_bbox[0]), thousandths(m_bbox[1]), thousandths(m_bbox[2]), thousandths(m_bbox[3])};
}

QByteArray TrueTypeFont::subset(const std::vector<bool> &wanted) const
{
    const auto glyphAt = [this](int glyph) -> std::pair<qsizetype, qsizetype> {
        // Short offsets are stored halved: entries 50 and 80 mean 60 bytes from byte 100. An empty
        // or out-of-range glyph comes back as {0, 0}.
        const qsizetype from = m_longOffsets ? u32(m_loca, glyph * 4) : qsizetype(u16(m_loca, glyph * 2)) * 2;
        const qsizetype to = m_longOffsets ? u32(m_loca, (glyph + 1) * 4) : qsizetype(u16(m_loca, (glyph + 1) * 2)) * 2;
        if (to <= from || to > m_glyf.size())
            return {0, 0};
        return {from, to - from};
    };

    // The glyphs drawn: those used, glyph 0 (drawn for a missing character) and the
    // parts of every composite glyph among them.
    std::vector<bool> keep(size_t(m_glyphCount), false);
    std::vector<int> pending;
    // Marks a glyph before queueing it, so each is visited once and composites that refer to each
    // other cannot loop. Numbers outside the font are ignored.
    const auto want = [&keep, &pending](int glyph) {
        if (glyph >= 0 && glyph < int(keep.size()) && !keep[size_t(glyph)]) {
            keep[size_t(glyph)] = true;
            pending.push_back(glyph);
        }
    };
    want(0);
    for (size_t g = 0; g < wanted.size(); ++g) {
        if (wanted[g])
            want(int(g));
    }
    while (!pending.empty()) {
        const int glyph = pending.back();
        pending.pop_back();
        const auto [at, length] = glyphAt(glyph);
        // A negative contour count marks a composite; the header before its parts takes 10 bytes.
        if (length < 10 || s16(m_glyf, at) >= 0)
            continue;
        // A composite glyph: its parts, each with flags, glyph number, offsets and a
        // transformation of one of three sizes.
        qsizetype part = at + 10;
        const qsizetype end = at + length;
        for (;;) {
            if (part + 4 > end)
                break;
            const quint16 flags = u16(m_glyf, part);
            want(u16(m_glyf, part + 2));
            // Flag 0x0001 means two 16-bit offsets instead of two bytes. One scale adds 2 bytes,
            // separate x and y scales 4, a full matrix 8; 0x0020 says another part follows. Flags
            // 0x0021 thus step 8 bytes to the next part.
            part += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                part += 2;
            else if (flags & 0x0040)
                part += 4;
            else if (flags & 0x0080)
                part += 8;
            if (!(flags & 0x0020))
                break;
        }
    }

    QByteArray glyf;
    QByteArray loca;
    for (int glyph = 0; glyph < m_glyphCount; ++glyph) {
        // Every glyph gets an entry, so numbers do not shift and composites still find their
        // parts. With glyph 0 of 30 bytes, glyph 1 unused and glyph 2 of 12 bytes, loca is 0, 32,
        // 32, 44; equal neighbours mean an empty glyph.
        put32(loca, quint32(glyf.size()));
        if (!keep[size_t(glyph)])
            continue;
        const auto [at, length] = glyphAt(glyph);
        glyf.append(m_glyf.constData() + at, length);
        while (glyf.size() % 4)
            glyf.append('\0');
    }
    put32(loca, quint32(glyf.size()));

    QByteArray head = table("head");
    head[50] = 0; // long offsets in loca
    head[51] = 1;
    for (int i = 8; i < 12; ++i)
        head[i] = 0; // the whole font's checksum, set below

    // The map sorts by tag, the order the table directory requires. hhea, hmtx and maxp go in
    // unchanged because the glyph count is the same.
    std::map<QByteArray, QByteArray> tables{{"glyf", glyf}, {"head", head}, {"hhea", table("hhea")},
                                            {"hmtx", m_hmtx}, {"loca", loca}, {"maxp", table("maxp")}};
    for (const char *tag : {"cvt ", "fpgm", "prep", "OS/2"}) {
        const QByteArray data = table(tag);
        if (!data.isEmpty())
            tables.emplace(tag, data);
    }

    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // Finds the largest power of two within the count for the directory's search fields: 10 tables
    // give power 8 and selector 3, written as 128, 3 and 32.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, count);
    put16(font, quint16(power * 16));
    put16(font, selector);
    put16(font, quint16(count * 16 - power * 16));
    quint32 offset = quint32(12 + 16 * count);
    qsizetype headAt = 0;
    for (const auto &[tag, data] : tables) {
        font.append(tag);
        put32(font, checksum(data));
        put32(font, offset);
        // The directory holds the unpadded length, while the offset moves on by the padded one: 30
        // bytes advance it by 32.
        put32(font, quint32(data.size()));
        if (tag == "head")
            headAt = offset;
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    // Must run in the same order and with the same padding as the loop above, or the offsets
    // written there miss their tables.
    for (const auto &[tag, data] : tables) {
        font.append(data);
        while (font.size() % 4)
            font.append('\0');
    }
    // Makes the finished file add up to 0xB1B0AFBA. The sum is taken while the field in head is
    // still zero, and head's directory checksum stays the one for that zeroed field.
    const quint32 adjustment = 0xB1B0AFBA - checksum(font);
    for (int i = 0; i < 4; ++i)
        font[headAt + 8 + i] = char(adjustment >> (24 - 8 * i));
    return font;
}

} // namespace reporting::pdfdocument
