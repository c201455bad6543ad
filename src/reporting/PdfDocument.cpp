/*
 * Completes a finished PDF through qpdf with an outline, document information and XMP metadata.
 * The caller's bytes are parsed by complete and passed to finish, which edits the document in
 * place, first the outline and then the information, and writes it to memory. The information
 * dictionary and the XMP packet share one time from creationTime, so their dates agree. The date
 * and XMP functions don't touch qpdf, so finishDocument in PdfPages.cpp uses them too for files it
 * builds object by object.
 */
#include "PdfDocument_p.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QTimeZone>

namespace reporting::pdfdocument {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A key the dictionary lacks comes back as a null object, which is no string, so it gives an empty
// text and xmpPacket leaves its element out.
QString textOf(QPDFObjectHandle value)
{
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

// The time's offset from UTC as "+hh" between "mm" after.
QString offsetOf(const QDateTime &when, QLatin1String between, QLatin1String after)
{
    const int minutes = when.offsetFromUtc() / 60;
    // The sign is written apart and the digits come from the absolute value, so that neither part
    // carries a minus of its own: -210 minutes gives "-", 210 / 60 = 3 and 210 % 60 = 30, or
    // "-03:30".
    return (minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1").arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0')) + between
           + QStringLiteral("%1").arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0')) + after;
}

QString xmpDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offsetOf(when, QLatin1String(":"), QLatin1String(""));
}

// Titles and names go inside XML elements, where a bare "&" or "<" would make the packet
// unreadable. Each template below is filled before it is joined to the others, so a "%1" within a
// title is not taken for a placeholder.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString pdfDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("'D:'yyyyMMddHHmmss")) + offsetOf(when, QLatin1String("'"), QLatin1String("'"));
}

QDateTime creationTime(const Properties &properties)
{
    // Without a valid time each call reads the clock again, so a caller takes the result once and
    // passes it on to both the information and the XMP.
    const QDateTime when = properties.when.isValid() ? properties.when : QDateTime::currentDateTime();
    // Neither date format has room for milliseconds: 14:22:33.480 becomes 14:22:33. The offset in
    // force at that instant is fixed in the value, so later formatting does not depend on time
    // zone rules.
    return when.addMSecs(-when.time().msec()).toOffsetFromUtc(when.offsetFromUtc());
}

QByteArray xmpPacket(const QString &title, const QString &author, const QString &subject, const QString &creator,
                     const QString &producer, const QDateTime &when, bool archival)
{
    // The format is stated even when title, author and subject are all empty, so this description
    // has at least one element.
    QString dc = QStringLiteral("   <dc:format>application/pdf</dc:format>\n");
    if (!title.isEmpty())
        dc += QStringLiteral("   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
                  .arg(escaped(title));
    if (!author.isEmpty())
        dc += QStringLiteral("   <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n").arg(escaped(author));
    if (!subject.isEmpty())
        dc += QStringLiteral("   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>"
                             "</dc:description>\n")
                  .arg(escaped(subject));
    QString xmp;
    if (!creator.isEmpty())
        xmp += QStringLiteral("   <xmp:CreatorTool>%1</xmp:CreatorTool>\n").arg(escaped(creator));
    // A single arg fills all three places, which keeps the three dates identical.
    xmp += QStringLiteral("   <xmp:CreateDate>%1</xmp:CreateDate>\n"
                          "   <xmp:ModifyDate>%1</xmp:ModifyDate>\n"
                          "   <xmp:MetadataDate>%1</xmp:MetadataDate>\n")
               .arg(xmpDate(when));
    QString text = QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                                  " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                  "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n")
                   + dc
                   + QStringLiteral("  </rdf:Description>\n"
                                    "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n")
                   + xmp + QStringLiteral("  </rdf:Description>\n");
    if (!producer.isEmpty())
        text += QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                               "   <pdf:Producer>%1</pdf:Producer>\n"
                               "  </rdf:Description>\n")
                    .arg(escaped(producer));
    // Part 1 with conformance B is how a file declares itself PDF/A-1b.
    if (archival)
        text += QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                               "   <pdfaid:part>1</pdfaid:part>\n"
                               "   <pdfaid:conformance>B</pdfaid:conformance>\n"
                               "  </rdf:Description>\n");
    text += QStringLiteral(" </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return text.toUtf8();
}

namespace {

// Builds the outline as one flat level: the entries are siblings linked by /Prev and /Next, and
// the outline dictionary points at the first and the last.
void addOutline(QPDF &document, const QVector<Bookmark> &bookmarks)
{
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    QPDFObjectHandle outlines = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    QPDFObjectHandle previous;
    int count = 0;
    for (const Bookmark &bookmark : bookmarks) {
        // An entry outside the document is left out, and the links join its neighbours directly.
        // With three pages, indices 0 to 2 are kept.
        if (bookmark.page < 0 || bookmark.page >= int(pages.size()))
            continue;
        QPDFObjectHandle page = pages.at(size_t(bookmark.page)).getObjectHandle();
        // The destination's height is in the page's own units, upwards from its bottom.
        const QPDFObjectHandle::Rectangle box = page.getKey("/MediaBox").getArrayAsRectangle();
        // On a page whose box ends at 842 points, a bookmark 25.4 mm from the top lies at 842 - 72
        // = 770.
        const double y = box.ury - bookmark.top * kPointsPerMm;
        QPDFObjectHandle item = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(bookmark.caption)));
        item.replaceKey("/Parent", outlines);
        // The nulls leave the viewer's horizontal position and zoom as they are; only the height
        // is set.
        item.replaceKey("/Dest", QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/XYZ"),
                                                             QPDFObjectHandle::newNull(),
                                                             QPDFObjectHandle::newReal(y, 2),
                                                             QPDFObjectHandle::newNull()}));
        // A handle not yet assigned marks the first entry, which has no predecessor and becomes
        // /First.
        if (previous.isInitialized()) {
            previous.replaceKey("/Next", item);
            item.replaceKey("/Prev", previous);
        } else {
            outlines.replaceKey("/First", item);
        }
        previous = item;
        ++count;
    }
    // With no entry kept, the root is not touched, so the viewer is not told to open an empty
    // bookmarks pane.
    if (count == 0)
        return;
    outlines.replaceKey("/Last", previous);
    // A positive count shows the entries opened.
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    QPDFObjectHandle root = document.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

void completeInformation(QPDF &document, const Properties &properties)
{
    QPDFObjectHandle trailer = document.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // A file may come without an information dictionary. The new one is an indirect object, as the
    // trailer has to refer to it by number.
    if (!info.isDictionary()) {
        info = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    // An empty value leaves whatever the input already states under that key.
    for (const auto &[key, value] : {std::pair{"/Author", properties.author}, std::pair{"/Subject", properties.subject}}) {
        if (!value.isEmpty())
            info.replaceKey(key, QPDFObjectHandle::newUnicodeString(utf8(value)));
    }
    const QDateTime whole = creationTime(properties);
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(utf8(pdfDate(whole))));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(utf8(pdfDate(whole))));

    // The values are read back from the dictionary rather than taken from the properties: title,
    // creator and producer are known only from the input, and the XMP has to match what the file
    // really holds.
    const QByteArray xmp = xmpPacket(textOf(info.getKey("/Title")), textOf(info.getKey("/Author")),
                                     textOf(info.getKey("/Subject")), textOf(info.getKey("/Creator")),
                                     textOf(info.getKey("/Producer")), whole, properties.archival);
    QPDFObjectHandle metadata = document.newStream(xmp.toStdString());
    metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    document.getRoot().replaceKey("/Metadata", metadata);
}

} // namespace

QByteArray complete(const QByteArray &pdf, const QVector<Bookmark> &bookmarks, const Properties &properties)
{
    QPDF document;
    document.setSuppressWarnings(true);
    // qpdf reads objects from these bytes on demand without copying them, so they must outlive the
    // document; here both last until finish has returned. The name serves only in qpdf's messages.
    document.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
    return finish(document, bookmarks, properties);
}

QByteArray finish(QPDF &document, const QVector<Bookmark> &bookmarks, const Properties &properties,
                  const std::string &minimumVersion)
{
    // Both steps change the caller's document, so finish is meant to run once on it.
    addOutline(document, bookmarks);
    completeInformation(document, properties);

    QPDFWriter writer(document);
    writer.setOutputMemory();
    // Streams go out as they were written; PDF/A-1 wants a classic cross-reference table
    // and an end of line before every "endstream".
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setNewlineBeforeEndstream(true);
    writer.setMinimumPDFVersion(minimumVersion);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    // The bytes are copied, so the result does not depend on the writer's buffer.
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
}

} // namespace reporting::pdfdocument
