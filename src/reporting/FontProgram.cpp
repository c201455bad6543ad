#include "FontProgram_p.h"

#include <QtEndian>

#include <hb-subset.h>

#include <memory>

namespace reporting::pdfdocument {

namespace {

// HarfBuzz's objects, each released with its own function.
struct HbRelease
{
    void operator()(hb_face_t *face) const { hb_face_destroy(face); }
    void operator()(hb_blob_t *blob) const { hb_blob_destroy(blob); }
    void operator()(hb_subset_input_t *input) const { hb_subset_input_destroy(input); }
};
template <typename T>
using HbPointer = std::unique_ptr<T, HbRelease>;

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

// The font's PostScript name: name 6 of the name table, in a Windows (UTF-16) or
// Macintosh (Roman) record.
QByteArray postScriptNameOf(const QByteArray &name)
{
    const int count = u16(name, 2);
    const int strings = u16(name, 4);
    for (int i = 0; i < count; ++i) {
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
    const QByteArray source = !name.isEmpty() ? name : (font.familyName() + font.styleName()).toLatin1();
    for (const char c : source) {
        if (c > ' ' && c < 127 && !QByteArray("()<>[]{}/%#").contains(c))
            out.append(c);
    }
    return out.isEmpty() ? QByteArray("Font") : out;
}

// The tables a PDF reader draws a glyph with, which the cut keeps.
constexpr const char *kDrawingTables[] = {"head", "hhea", "hmtx", "maxp", "OS/2", "post", "name",
                                          "cvt ", "fpgm", "prep", "glyf", "loca", "CFF "};

} // namespace

std::optional<FontProgram> FontProgram::from(const QRawFont &font)
{
    FontProgram f;
    const QByteArray head = font.fontTable("head");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray hhea = font.fontTable("hhea");
    f.m_hmtx = font.fontTable("hmtx");
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || f.m_hmtx.size() < 4)
        return std::nullopt;
    const QByteArray os2 = font.fontTable("OS/2");
    // Restricted licence, or bitmaps only: the outlines may not be embedded.
    if (os2.size() >= 10 && (u16(os2, 8) & 0x0202))
        return std::nullopt;

    f.m_unitsPerEm = qMax(16, int(u16(head, 18)));
    f.m_bbox[0] = s16(head, 36);
    f.m_bbox[1] = s16(head, 38);
    f.m_bbox[2] = s16(head, 40);
    f.m_bbox[3] = s16(head, 42);
    f.m_glyphCount = u16(maxp, 4);
    f.m_ascent = s16(hhea, 4);
    f.m_descent = s16(hhea, 6);
    f.m_hMetrics = qBound(1, int(u16(hhea, 34)), int(f.m_hmtx.size() / 4));
    f.m_capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : f.m_ascent;
    const QByteArray post = font.fontTable("post");
    if (post.size() >= 16) {
        f.m_italicAngle = qint32(u32(post, 4)) / 65536.0;
        f.m_fixedPitch = u32(post, 12) != 0;
    }
    const bool longOffsets = s16(head, 50) == 1;
    if (font.fontTable("loca").size() >= (f.m_glyphCount + 1) * (longOffsets ? 4 : 2))
        f.m_outlines = Outlines::TrueType;
    else if (!font.fontTable("CFF ").isEmpty())
        f.m_outlines = Outlines::Cff;
    else
        return std::nullopt;
    f.m_postScriptName = pdfNameOf(postScriptNameOf(font.fontTable("name")), font);
    for (const char *tag : kDrawingTables) {
        QByteArray data = font.fontTable(tag);
        if (!data.isEmpty())
            f.m_tables.emplace_back(tag, std::move(data));
    }
    return f;
}

double FontProgram::advance(quint32 glyph) const
{
    const int metric = qMin(int(glyph), m_hMetrics - 1);
    return thousandths(u16(m_hmtx, qsizetype(metric) * 4));
}

QVector<double> FontProgram::boundingBox() const
{
    return {thousandths(m_bbox[0]), thousandths(m_bbox[1]), thousandths(m_bbox[2]), thousandths(m_bbox[3])};
}

QByteArray FontProgram::subset(const std::vector<bool> &used) const
{
    // HarfBuzz cuts a font it reads from a file image, and Qt hands a font out only
    // table by table: the tables a PDF reader draws with are put together into one.
    const HbPointer<hb_face_t> builder(hb_face_builder_create());
    for (const auto &[tag, data] : m_tables) {
        // The blob keeps the table's copy alive and frees it with itself.
        auto *kept = new QByteArray(data);
        const HbPointer<hb_blob_t> blob(hb_blob_create(kept->constData(), uint(kept->size()), HB_MEMORY_MODE_READONLY,
                                                       kept, [](void *table) { delete static_cast<QByteArray *>(table); }));
        hb_face_builder_add_table(builder.get(), HB_TAG(tag[0], tag[1], tag[2], tag[3]), blob.get());
    }
    const HbPointer<hb_blob_t> image(hb_face_reference_blob(builder.get()));
    const HbPointer<hb_face_t> face(hb_face_create(image.get(), 0));

    const HbPointer<hb_subset_input_t> input(hb_subset_input_create_or_fail());
    if (!input)
        return {};
    // Glyph numbers stay the font's own (the pages show them); glyph 0 keeps its
    // outline, the box a reader draws for a missing character.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_set_t *glyphs = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphs, 0);
    for (size_t glyph = 0; glyph < used.size(); ++glyph) {
        if (used[glyph])
            hb_set_add(glyphs, hb_codepoint_t(glyph));
    }
    const HbPointer<hb_face_t> cut(hb_subset_or_fail(face.get(), input.get()));
    if (!cut)
        return {};
    const HbPointer<hb_blob_t> program(hb_face_reference_blob(cut.get()));
    unsigned int length = 0;
    const char *data = hb_blob_get_data(program.get(), &length);
    return QByteArray(data, qsizetype(length));
}

} // namespace reporting::pdfdocument
