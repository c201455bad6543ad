/*
 * Checks what the report painters make of a PageModel, whose positions are in millimetres: a PDF
 * from writePdf, an image from renderPage, a print job from printReport. The helpers in the
 * unnamed namespace build small pages with known coordinates, and the tests paint them and look at
 * the result from outside, through the pdftools functions for a PDF or by sampling pixels for an
 * image. Each test that writes files does so in its own temporary folder. Three things reach
 * beyond a single test body and have to be put back: the Qt message handler, the logging filter
 * rules, and the process's file size limit with its signal.
 */
#include "PdfTools.h"
#include "base/Error.h"
#include "reporting/Painters.h"
#include "reporting/TextMetrics.h"

#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace reporting;

namespace {

// Builds an A4 landscape page (297 x 210 mm) with one 12 pt run in a box 20 mm from the left and
// top, 120 mm wide and 6 mm high. Several tests sample or crop at these exact coordinates, so
// moving the box means changing their numbers too.
Page textPage(const QString &text)
{
    Page page;
    page.size = QSizeF(297, 210);
    TextRun run;
    run.rect = QRectF(20, 20, 120, 6);
    run.text = text;
    run.font.pointSize = 12;
    page.texts.append(run);
    return page;
}

// Numbers the pages from 1 and puts the total in each text, so a page found in an output tells
// which one it was: numberedModel(4) gives "Pagina 1 de 4" to "Pagina 4 de 4". Title and creator
// are set because tests look for them in the document's properties.
PageModel numberedModel(int pages)
{
    PageModel model;
    model.title = QStringLiteral("Mapa de teste");
    model.creator = QStringLiteral("Programa de teste");
    for (int i = 1; i <= pages; ++i)
        model.pages.append(textPage(QStringLiteral("Pagina %1 de %2").arg(i).arg(pages)));
    return model;
}

// The "Pagina N" markers of a PDF's pages, in order.
QStringList pageMarkers(const QString &path)
{
    QStringList markers;
    // The text is simplified first so that line breaks and runs of spaces count as one separator;
    // fields 0 to 1 are then the first two words, and "Pagina 2 de 4" becomes "Pagina 2".
    for (const QString &page : pdftools::pageTexts(path))
        markers.append(page.simplified().section(QLatin1Char(' '), 0, 1));
    return markers;
}

// pdfinfo's "Page size:  842 x 595 pts (A4)": A4 paper, wider than high.
bool isA4Landscape(const QString &info)
{
    // Both conditions matter: the "(A4)" label alone would also fit a portrait page, and comparing
    // width with height alone would accept any wide paper. Without a match the result is false.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(
        "Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)")).match(info);
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

// pdffonts' table as "name emb" lines ("LiberationSans yes"), sorted; the name
// without the tag of a subset ("ABCDEF+").
QStringList fontsAndEmbedding(const QString &path)
{
    static const QRegularExpression subsetTag(QStringLiteral("^[A-Z]{6}\\+"));
    QStringList out;
    // The first two lines of the table are the column titles and the dashes under them.
    for (const QString &line : pdftools::fonts(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The columns are counted from the right because the font type may hold spaces. A row
        // "ABCDEF+LiberationSans CID TrueType Identity-H yes yes yes 9 0" splits into 9 parts; the
        // last five are emb, sub, uni and the two numbers of the object ID, so part 9 - 5 = 4 is
        // "emb". A row too short for this is kept whole, which makes a comparison fail with the
        // row visible.
        out.append(columns.size() > 5
                       ? QString(columns.first()).remove(subsetTag) + QLatin1Char(' ') + columns.at(columns.size() - 5)
                       : line);
    }
    out.sort();
    return out;
}

// The heights (PDF points from the page's bottom) the bookmarks of a file point at.
QList<double> bookmarkHeights(const QString &path)
{
    QList<double> out;
    const QJsonObject objects = pdftools::objects(path);
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        // An object that is no dictionary or has no destination gives an empty array here and is
        // passed over by the size check. A destination of this kind reads page, /XYZ, left, top,
        // zoom, so index 3 is the height.
        const QJsonArray dest = it.value().toObject().value(QStringLiteral("value")).toObject()
                                    .value(QStringLiteral("/Dest")).toArray();
        if (dest.size() == 5 && dest.at(1).toString() == QStringLiteral("/XYZ"))
            out.append(dest.at(3).toDouble());
    }
    // The objects come in the order of their keys, which need not be the order of the bookmarks.
    // Sorting gives callers a fixed order, lowest point on the page first.
    std::sort(out.begin(), out.end());
    return out;
}

// The first family whose regular face has the given kind of outlines: "glyf"
// (TrueType), "CFF " (PostScript outlines in an OpenType file) or none of the two
// (a Type 1 file). Empty when the machine has none.
QString familyWithOutlines(const QByteArray &table)
{
    for (const QString &family : QFontDatabase::families()) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        // Qt may answer a request for one family with a face of another. Comparing the names makes
        // sure the tables examined below belong to the family that is returned.
        if (!raw.isValid() || raw.familyName() != family)
            continue;
        const bool trueType = !raw.fontTable("glyf").isEmpty();
        const bool cff = !raw.fontTable("CFF ").isEmpty();
        // Any argument other than the two table names, the empty one included, asks for a font
        // with neither table. The tag "CFF " has four characters, so its trailing space is part of
        // the name.
        if (table == "glyf" ? trueType : table == "CFF " ? cff : !trueType && !cff)
            return family;
    }
    return {};
}

// What the r08.pdf category says while a file is written: which writer wrote it.
class PdfWriterLog
{
public:
    // Starts with an empty list, since the messages are static and would otherwise carry over from
    // an earlier object. They are static because Qt takes a plain function pointer as handler, so
    // the lambda cannot capture this object. For the same reason only one such object should live
    // at a time.
    PdfWriterLog()
    {
        s_messages.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("r08.pdf.info=true"));
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            // Messages of other categories are neither kept nor passed on while this handler is
            // installed, so the object should live no longer than the call it observes.
            if (QLatin1String(context.category) == QLatin1String("r08.pdf"))
                s_messages.append(message);
        });
    }
    // Puts back the handler found at construction and clears the filter rules. As this happens in
    // the destructor, it also runs when a failed check leaves the test early.
    ~PdfWriterLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const { return s_messages.join(QLatin1Char('\n')); }

private:
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller that
// compares contents should first make sure it got some.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same texts several times over, in two fonts and three alignments: the first
// copy of each is new to the painter, the later ones repeat it.
Page repeatedTextsPage()
{
    Page page;
    page.size = QSizeF(297, 210);
    FontSpec bold;
    bold.bold = true;
    bold.pointSize = 11;
    // The trailing space in the second text is deliberate input: it can shift a right-aligned or
    // centred text, so both ways of drawing have to treat it alike. The texts have 3, 2 and 1
    // words, which the word count in the test relies on.
    const QStringList texts{QStringLiteral("UE, CHI, HIL"), QStringLiteral("Câmara 7 "),
                            QStringLiteral("1.234,50")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignHCenter | Qt::AlignBottom};
    // Three copies of two fonts and three texts make 18 rows, 10 mm apart, the last from 180 to
    // 187 mm. The three columns start at 10, 100 and 190 mm and end at 275 mm, so everything fits
    // on the 297 x 210 mm page without touching a neighbour.
    double y = 10;
    for (int copy = 0; copy < 3; ++copy) {
        for (const FontSpec &font : {FontSpec(), bold}) {
            for (const QString &text : texts) {
                double x = 10;
                for (const Qt::Alignment alignment : alignments) {
                    TextRun run;
                    run.rect = QRectF(x, y, 85, 7);
                    run.text = text;
                    run.font = font;
                    run.alignment = alignment;
                    page.texts.append(run);
                    x += 90;
                }
                y += 10;
            }
        }
    }
    return page;
}

// The page's texts as QPainter::drawText puts each in its box, nothing remembered
// from one text to the next.
void drawTextsOneByOne(QPainter &painter, const Page &page, double unitsPerMm)
{
    // Point sizes are turned into device units with the device's own resolution, which may differ
    // from the one being drawn at. The factor makes up for that: drawing at 150 dpi on a device
    // that reports 96 dpi gives 150 / 96 = 1.5625, and equal resolutions give 1.
    const double pointScale = unitsPerMm * 25.4 / painter.device()->logicalDpiY();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TextRun &run : page.texts) {
        painter.setFont(TextMetrics::font(run.font, pointScale));
        painter.setPen(run.color);
        const QRectF box(run.rect.topLeft() * unitsPerMm, run.rect.size() * unitsPerMm);
        // Without TextDontClip a text wider or higher than its box would be cut off, and the
        // comparison would then be about clipping instead of position.
        painter.drawText(box, int(run.alignment) | Qt::TextSingleLine | Qt::TextDontClip, run.text);
    }
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data is not a test: it fills the table for the slot of the same name, which then runs once
// per row and reads its columns with QFETCH by name and type.
class tst_Painters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfHoldsTextFontsTitleAndPaper();
    void pdfFailureKeepsEarlierFile();
    void pdfWriteFailureGivesTheSystemsReason();
    void pdfCarriesOutlineAndProperties_data();
    void pdfCarriesOutlineAndProperties();
    void imageShowsBoxAtItsPlace_data();
    void imageShowsBoxAtItsPlace();
    void imageDrawsTextInsideItsBox();
    void repeatedTextsLandWhereDrawTextPutsThem();
    void embeddedFontDrawsTheUsedGlyphsOnly_data();
    void embeddedFontDrawsTheUsedGlyphsOnly();
    void underlineIsDrawnUnderTheText_data();
    void underlineIsDrawnUnderTheText();
    void writerFollowsTheFontsOutlines_data();
    void writerFollowsTheFontsOutlines();
    void imageDrawsOnlyTheBoxSidesAsked_data();
    void imageDrawsOnlyTheBoxSidesAsked();
    void rulesOfNeighbouringCellsJoinButKeepTheirGaps();
    void printerHonoursRangeAndCopies();
    void printerRefusesEmptyRange();
};

void tst_Painters::pdfHoldsTextFontsTitleAndPaper()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    PageModel model = numberedModel(2);
    // A copy of the run, so changing its place, text and weight leaves the first one alone. At 40
    // mm it stands clear of the box that ends at 26 mm, and the extracted text has it second.
    TextRun bold = model.pages[1].texts.first();
    bold.rect.moveTop(40);
    bold.text = QStringLiteral("Câmara de Resfriamento");
    bold.font.bold = true;
    model.pages[1].texts.append(bold);

    writePdf(model, path);

    const QStringList pages = pdftools::pageTexts(path);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).simplified(), QStringLiteral("Pagina 1 de 2"));
    QCOMPARE(pages.at(1).simplified(), QStringLiteral("Pagina 2 de 2 Câmara de Resfriamento"));

    // Arial resolves to Liberation Sans; every font is embedded (column "emb").
    QCOMPARE(fontsAndEmbedding(path),
             (QStringList{QStringLiteral("LiberationSans yes"), QStringLiteral("LiberationSans-Bold yes")}));

    const QString info = pdftools::info(path);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Mapa de teste\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Programa de teste\n"))), qPrintable(info));
    QVERIFY2(isA4Landscape(info), qPrintable(info));
}

void tst_Painters::pdfCarriesOutlineAndProperties_data()
{
    QTest::addColumn<bool>("archival");
    QTest::newRow("PDF") << false;
    QTest::newRow("PDF/A-1b") << true;
}

// Writes one model as plain PDF and as PDF/A-1b and compares bookmarks, properties, XMP and object
// structure. Most checks hold for both rows; those that compare with "archival" must come out
// differently, so each row also proves that the other's feature is absent.
void tst_Painters::pdfCarriesOutlineAndProperties()
{
    QFETCH(bool, archival);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    PageModel model = numberedModel(4);
    model.author = QStringLiteral("maria <plantão>");
    model.subject = QStringLiteral("Linha Produção: 10 - Abate & Desossa - Data do Abate: 05/03/2024");
    // An entry is a title, a page index counted from 0 and a height in millimetres from the top.
    // The reading tool counts pages from 1, hence index 2 is expected below as "@ 3".
    model.outline = {{QStringLiteral("3 - Câmara Três"), 0, 20}, {QStringLiteral("12 - Câmara Doze"), 2, 40},
                     {QStringLiteral("Resumo"), 3, 6.35}};
    // A logo with see-through parts: PDF/A-1 allows no transparency.
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the logo is finished before it
    // is copied into the model. The result has fully transparent margins and a half-transparent
    // middle (alpha 128).
    QPainter(&logo).fillRect(10, 5, 20, 10, QColor(200, 0, 0, 128));
    model.pages[1].images.append(ImageItem{QRectF(20, 40, 40, 20), logo});
    PdfOptions options;
    options.archival = archival;

    writePdf(model, path, options);

    QCOMPARE(pdftools::outline(path), (QStringList{QStringLiteral("3 - Câmara Três @ 1"),
                                                   QStringLiteral("12 - Câmara Doze @ 3"), QStringLiteral("Resumo @ 4")}));
    // Each points at its height on the A4 landscape page (595 pt high).
    const QList<double> heights = bookmarkHeights(path);
    // Has to pass before the loop below indexes the list: with fewer bookmarks, at(i) would run
    // past the end.
    QCOMPARE(heights.size(), 3);
    // PDF heights count from the bottom, so the bookmark furthest down the page comes first in the
    // sorted list: 40 mm is 113.39 pt and gives 481.61, 20 mm gives 538.31, and 6.35 mm is exactly
    // 18 pt and gives 577.
    const QList<double> expected{595 - 40 * 72 / 25.4, 595 - 20 * 72 / 25.4, 595 - 6.35 * 72 / 25.4};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(heights.at(i) - expected.at(i)) < 0.05, qPrintable(QString::number(heights.at(i))));

    const QString info = pdftools::info(path);
    for (const QString &line : {QStringLiteral("Title:\\s+Mapa de teste\n"), QStringLiteral("Author:\\s+maria <plantão>\n"),
                                QStringLiteral("Subject:\\s+Linha Produção: 10 - Abate & Desossa - Data do Abate: 05/03/2024\n"),
                                QStringLiteral("Pages:\\s+4\n")})
        QVERIFY2(info.contains(QRegularExpression(line)), qPrintable(line + QStringLiteral(" in ") + info));

    // The XMP packet states the same properties, escaped, and the conformance only
    // when the file claims it.
    const QString xmp = pdftools::metadata(path);
    // The last entry takes the creator from the document information just read and expects the
    // same value in the XMP, so the two are compared with each other and no fixed name is needed.
    for (const QString &part : {QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Mapa de teste</rdf:li>"),
                                QStringLiteral("<dc:creator><rdf:Seq><rdf:li>maria &lt;plantão&gt;</rdf:li>"),
                                QStringLiteral("Abate &amp; Desossa - Data do Abate: 05/03/2024</rdf:li>"),
                                QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>")
                                    .arg(QRegularExpression(QStringLiteral("Creator:\\s+(\\S.*)\n")).match(info).captured(1))})
        QVERIFY2(xmp.contains(part), qPrintable(part + QStringLiteral(" in ") + xmp));
    // Comparing with the flag checks both directions: an archival file must make the claim and a
    // plain one must not.
    QCOMPARE(xmp.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")), archival);
    QCOMPARE(xmp.contains(QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")), archival);

    // What PDF/A-1 asks of the file's structure: the XMP stream unfiltered, dates of
    // the information matching the XMP's, a file identifier, no object streams.
    const QJsonObject objects = pdftools::objects(path);
    const QJsonObject trailer = objects.value(QStringLiteral("trailer")).toObject().value(QStringLiteral("value")).toObject();
    QVERIFY(trailer.contains(QStringLiteral("/ID")));
    int metadataStreams = 0;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        // For an object that is no stream this is an empty dictionary, whose type reads as an
        // empty string, so it passes the first check and is not counted as metadata.
        const QJsonObject dict = it.value().toObject().value(QStringLiteral("stream")).toObject()
                                     .value(QStringLiteral("dict")).toObject();
        QVERIFY2(dict.value(QStringLiteral("/Type")).toString() != QStringLiteral("/ObjStm"), qPrintable(it.key()));
        if (dict.value(QStringLiteral("/Type")).toString() == QStringLiteral("/Metadata")) {
            ++metadataStreams;
            QVERIFY2(!dict.contains(QStringLiteral("/Filter")), qPrintable(it.key()));
        }
    }
    // Without this count the filter check above would pass on a file that has no metadata stream
    // at all.
    QVERIFY(metadataStreams >= 1);
    const QByteArray json = QJsonDocument(objects).toJson();
    // The first count takes in every soft mask entry, the second those set to "/None", so the
    // first is larger exactly when some entry names a real mask. With two entries of which one is
    // "/None", 2 > 1 means transparency. The search depends on toJson() writing one space after
    // the colon.
    QCOMPARE(json.count("\"/SMask\"") > json.count("\"/SMask\": \"/None\""), !archival);
    const QRegularExpressionMatch created = QRegularExpression(QStringLiteral("<xmp:CreateDate>(\\d{4})-(\\d\\d)-(\\d\\d)T"
                                                                              "(\\d\\d):(\\d\\d):(\\d\\d)([+-]\\d\\d):(\\d\\d)<"))
                                                .match(xmp);
    QVERIFY2(created.hasMatch(), qPrintable(xmp));
    // Rebuilds the date in the notation of the information dictionary: "2024-03-05T10:20:30-03:00"
    // becomes "D:20240305102030-03'00'".
    const QString infoDate = QStringLiteral("D:%1%2%3%4%5%6%7'%8'").arg(created.captured(1), created.captured(2),
                                                                      created.captured(3), created.captured(4),
                                                                      created.captured(5), created.captured(6),
                                                                      created.captured(7), created.captured(8));
    // Searches the raw bytes, so the date has to stand in the file as plain text, not inside a
    // compressed stream.
    QVERIFY2(readAll(path).contains(infoDate.toLatin1()), qPrintable(infoDate));
    QCOMPARE(fontsAndEmbedding(path), QStringList{QStringLiteral("LiberationSans yes")});
}

// Makes writePdf fail in two ways, with a model that has no pages and with a folder that does not
// exist. Each must throw base::Error naming the path, leave the earlier file byte for byte as it
// was and add nothing to the folder.
void tst_Painters::pdfFailureKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    writePdf(numberedModel(1), path);
    const QByteArray earlier = readAll(path);
    // Guards the comparison further down: readAll returns nothing for a missing file, and two
    // empty arrays would compare equal.
    QVERIFY(earlier.startsWith("%PDF"));

    try {
        writePdf(PageModel(), path);
        QFAIL("an empty report was written");
    } catch (const base::Error &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QCOMPARE(readAll(path), earlier);

    const QString missingFolder = dir.filePath(QStringLiteral("nao-existe/report.pdf"));
    try {
        writePdf(numberedModel(1), missingFolder);
        QFAIL("a PDF was written into a missing folder");
    } catch (const base::Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\"")
                                            .arg(missingFolder)),
                 qPrintable(e.message()));
    }
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
}

// A file system that takes no more bytes (full disk, size limit): the message names the
// file and the system's reason, and nothing is left behind.
void tst_Painters::pdfWriteFailureGivesTheSystemsReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    struct rlimit before;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
    struct rlimit limit = before;
    // Only the soft limit is lowered. The hard limit stays as it was, which is what lets the
    // process raise the soft one again afterwards.
    limit.rlim_cur = 512; // well below the size of the file it writes
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Stays empty if writePdf throws nothing, so the comparison below then fails as well.
    QString message;
    try {
        writePdf(numberedModel(40), path);
    } catch (const base::Error &e) {
        message = e.message();
    }
    // The limit and the signal apply to the whole process. They are restored before the checks,
    // because a failing QCOMPARE leaves the function and later tests would then run into the 512
    // byte limit.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, sinal);
    QCOMPARE(message, QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\": %2")
                          .arg(path, QStringLiteral("o arquivo passa do tamanho máximo permitido.")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_Painters::imageShowsBoxAtItsPlace_data()
{
    QTest::addColumn<double>("dpi");
    QTest::newRow("screen 100%") << 96.0;
    QTest::newRow("zoom 50%") << 48.0;
    QTest::newRow("zoom 150%") << 144.0;
}

// Samples single pixels inside and around a filled box and a stretched picture. Each point is
// given in millimetres and multiplied by the pixels per millimetre, so the same places are checked
// at every zoom.
void tst_Painters::imageShowsBoxAtItsPlace()
{
    QFETCH(double, dpi);
    Page page;
    page.size = QSizeF(297, 210);
    BoxItem box;
    box.rect = QRectF(50, 100, 40, 20);
    box.fill = Qt::red;
    box.border = Qt::black;
    page.boxes.append(box);
    // Two pixels stretched over 150 to 190 mm put the change of colour near 170 mm. The samples at
    // 155 and 185 mm are 15 mm away from it, out of reach of any blending in the middle.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::blue);
    picture.setPixelColor(1, 0, Qt::green);
    page.images.append(ImageItem{QRectF(150, 20, 40, 10), picture}); // stretched to the box

    const QImage image = renderPage(page, dpi);
    const double px = dpi / 25.4;
    // A page that ends within a pixel gets the whole pixel: at 96 dpi 297 x 210 mm is 1122.5 x
    // 793.7 pixels, so the image must be 1123 x 794.
    QCOMPARE(image.size(), QSize(qCeil(297 * px), qCeil(210 * px)));
    QCOMPARE(image.pixelColor(int(70 * px), int(110 * px)), QColor(Qt::red));
    // This point and the next lie 5 mm left of and 5 mm below the box, which covers 50 to 90 mm
    // across and 100 to 120 mm down.
    QCOMPARE(image.pixelColor(int(45 * px), int(110 * px)), QColor(Qt::white));
    QCOMPARE(image.pixelColor(int(70 * px), int(125 * px)), QColor(Qt::white));
    QCOMPARE(image.pixelColor(int(155 * px), int(25 * px)), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(int(185 * px), int(25 * px)), QColor(Qt::green));
    QCOMPARE(image.pixelColor(int(185 * px), int(32 * px)), QColor(Qt::white));
    // The border runs along the edge of the box.
    QVERIFY(qGray(image.pixel(int(70 * px), qRound(100 * px))) < 128);
}

// Counts the dark pixels inside and outside the text's box. Text of 12 pt is about 4.2 mm high and
// fits the 6 mm box, so none may fall outside. The minimum of 50 inside keeps a blank page from
// passing.
void tst_Painters::imageDrawsTextInsideItsBox()
{
    const Page page = textPage(QStringLiteral("MMMMMMMM"));
    const QImage image = renderPage(page, 96);
    const double px = 96 / 25.4;
    const QRect inside = QRectF(20 * px, 20 * px, 120 * px, 6 * px).toRect();
    int darkInside = 0, darkOutside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ++(inside.contains(x, y) ? darkInside : darkOutside);
        }
    }
    QVERIFY2(darkInside > 50, qPrintable(QString::number(darkInside)));
    QCOMPARE(darkOutside, 0);
}

// Paints a page of repeated texts with the painters and again with plain drawText calls, then
// compares the two: as images pixel for pixel, as PDFs by the box of every word. A remembered
// layout reused at the wrong place, font or alignment shows up as a difference.
void tst_Painters::repeatedTextsLandWhereDrawTextPutsThem()
{
    const Page page = repeatedTextsPage();

    // Preview: the image of the page, pixel for pixel.
    const double dpi = 150;
    // The reference starts as the same page without contents, drawn by renderPage itself, so size,
    // pixel format, resolution and background already agree and only the texts can differ.
    QImage expected(renderPage(Page{page.size, {}, {}, {}, {}}, dpi));
    {
        // The braces end the painter before the image is compared; an image should not be read
        // while a painter is still active on it.
        QPainter painter(&expected);
        drawTextsOneByOne(painter, page, dpi / 25.4);
    }
    QCOMPARE(renderPage(page, dpi), expected);

    // PDF: the file as a viewer draws it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("painted.pdf"));
    PageModel model;
    model.pages.append(page);
    writePdf(model, path);
    const QString expectedPath = dir.filePath(QStringLiteral("expected.pdf"));
    {
        QPdfWriter writer(expectedPath);
        // Without margins the origin is the corner of the paper, as it is for the page's
        // coordinates; a margin would shift every word.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        // Declared after the writer, so it is destroyed first. Both are gone at the closing brace,
        // which completes the file before its words are read.
        QPainter painter(&writer);
        drawTextsOneByOne(painter, page, writer.logicalDpiX() / 25.4);
    }
    // The file is written glyph by glyph at the places the shaper gives, not by
    // QPainter: every word is where drawText puts it, to a hundredth of a point.
    const QList<pdftools::Word> words = pdftools::words(path);
    const QList<pdftools::Word> drawn = pdftools::words(expectedPath);
    QCOMPARE(words.size(), drawn.size());
    // That is 108 words. The fixed number keeps two equally incomplete files from agreeing with
    // each other.
    QCOMPARE(words.size(), 3 * 2 * 3 * (3 + 2 + 1)); // copies, fonts, alignments, words of the three texts
    for (qsizetype i = 0; i < words.size(); ++i) {
        QCOMPARE(words.at(i).text, drawn.at(i).text);
        const QRectF a = words.at(i).box;
        const QRectF b = drawn.at(i).box;
        QVERIFY2(qAbs(a.left() - b.left()) < 0.01 && qAbs(a.right() - b.right()) < 0.01
                     && qAbs(a.top() - b.top()) < 0.01 && qAbs(a.bottom() - b.bottom()) < 0.01,
                 qPrintable(words.at(i).text + QStringLiteral(" at %1,%2").arg(a.left()).arg(b.left())));
    }
}

void tst_Painters::embeddedFontDrawsTheUsedGlyphsOnly_data()
{
    QTest::addColumn<QByteArray>("outlines");
    QTest::addColumn<QString>("programKey");
    QTest::newRow("TrueType") << QByteArray("glyf") << QStringLiteral("/FontFile2");
    QTest::newRow("OpenType CFF") << QByteArray("CFF ") << QStringLiteral("/FontFile3");
}

// Takes the font program out of the written PDF, loads it as a font of its own and compares it
// with the installed one, glyph by glyph. It looks up both by the same glyph numbers, so the
// subset has to keep the numbering of the full font.
void tst_Painters::embeddedFontDrawsTheUsedGlyphsOnly()
{
    QFETCH(QByteArray, outlines);
    QFETCH(QString, programKey);
    FontSpec wanted;
    wanted.family = familyWithOutlines(outlines);
    QVERIFY2(!wanted.family.isEmpty(), "no such font: scripts/install-deps.sh installs one");
    // "Â" and "ç" are made of parts in a TrueType font: the parts must come along.
    const QString text = QStringLiteral("CÂMARA ção 7");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("font.pdf"));
    PageModel model;
    model.pages.append(textPage(text));
    model.pages[0].texts[0].font.family = wanted.family;
    writePdf(model, path);

    const QJsonObject objects = pdftools::objects(path);
    QString program;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject().value(QStringLiteral("value")).toObject();
        // The document uses one font, so one program is expected. What is stored under the key is
        // a reference to the stream's object, and "obj:" in front of it makes the name by which
        // the stream is fetched.
        if (value.contains(programKey))
            program = value.value(programKey).toString();
    }
    QVERIFY2(!program.isEmpty(), qPrintable(wanted.family));
    const QRawFont embedded(pdftools::streamData(path, QStringLiteral("obj:") + program), 40);
    QVERIFY(embedded.isValid());
    QRawFont font = QRawFont::fromFont(TextMetrics::font(wanted));
    // Must equal the size given to the embedded font above, because outlines and advances are
    // compared at that size; it also replaces the point size of the FontSpec.
    font.setPixelSize(40);

    const QList<quint32> used = font.glyphIndexesForString(text);
    for (const quint32 glyph : used) {
        QVERIFY(!font.pathForGlyph(glyph).isEmpty() || text.contains(QLatin1Char(' ')));
        QCOMPARE(embedded.pathForGlyph(glyph), font.pathForGlyph(glyph));
    }
    QCOMPARE(embedded.advancesForGlyphIndexes(used), font.advancesForGlyphIndexes(used));
    // "Z" does not occur in the text. Its glyph has an outline in the installed font and must have
    // none in the embedded one, which shows that unused outlines were dropped.
    const quint32 unused = font.glyphIndexesForString(QStringLiteral("Z")).first();
    QVERIFY(!font.pathForGlyph(unused).isEmpty());
    QVERIFY(embedded.pathForGlyph(unused).isEmpty());

    // What a reader copies is what was written.
    QCOMPARE(pdftools::text(path).simplified(), text);
}

void tst_Painters::underlineIsDrawnUnderTheText_data()
{
    QTest::addColumn<bool>("underline");
    QTest::newRow("underlined") << true;
    QTest::newRow("plain") << false;
}

// Renders the PDF at 300 dpi and looks for a pixel row that is dark from one end of the word to
// the other. Letters have gaps between them, so no row of plain text is dark throughout, while an
// underline gives at least one such row.
void tst_Painters::underlineIsDrawnUnderTheText()
{
    QFETCH(bool, underline);
    Page page = textPage(QStringLiteral("Sublinhado"));
    page.texts[0].font.underline = underline;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("underline.pdf"));
    PageModel model;
    model.pages.append(page);
    writePdf(model, path);

    // A dark row across the whole word, just under its letters (12 pt text in a
    // 6 mm box from 20 mm down, 20 mm from the left).
    const QImage image = pdftools::page(path, 1, 300);
    QVERIFY(!image.isNull());
    const double px = 300 / 25.4;
    const double width = TextMetrics(page.texts[0].font).width(page.texts[0].text);
    int fullRows = 0;
    for (int y = qRound(22 * px); y < qRound(27 * px); ++y) {
        int dark = 0;
        // Leaves out 0.3 mm, about 3.5 pixels, at each end, where the line may be softened or end
        // a pixel early. The comparison after the loop must use the same rounded bounds, or a full
        // row would never match its length.
        for (int x = qRound(20.3 * px); x < qRound((20 + width - 0.3) * px); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        fullRows += dark == qRound((20 + width - 0.3) * px) - qRound(20.3 * px) ? 1 : 0;
    }
    QCOMPARE(fullRows > 0, underline);
}

void tst_Painters::writerFollowsTheFontsOutlines_data()
{
    QTest::addColumn<QByteArray>("outlines");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fontType"); // pdffonts' "type" column; empty: not checked
    QTest::newRow("TrueType") << QByteArray("glyf") << QStringLiteral("escritor próprio") << QStringLiteral("CID TrueType");
    QTest::newRow("OpenType CFF") << QByteArray("CFF ") << QStringLiteral("escritor próprio")
                                  << QStringLiteral("CID Type 0C (OT)");
    // A Type 1 file: Qt's own PDF writer embeds it.
    QTest::newRow("Type 1") << QByteArray() << QStringLiteral("QPdfWriter") << QString();
}

// Writes a page in a font of each outline kind and checks from the log which writer made the file.
// The text must read back the same from either writer, and where a font type is given the font
// table is checked too.
void tst_Painters::writerFollowsTheFontsOutlines()
{
    QFETCH(QByteArray, outlines);
    QFETCH(QString, writer);
    QFETCH(QString, fontType);
    const QString family = familyWithOutlines(outlines);
    QVERIFY2(!family.isEmpty(), "no such font: scripts/install-deps.sh installs one");
    // "fi" is one glyph in fonts with ligatures: a reader still copies two letters.
    Page page = textPage(QStringLiteral("Pagina 1 fim"));
    page.texts[0].font.family = family;
    // A second run in the default font, lower on the page, so the row's font shares the file with
    // another one. The tool returns both runs as one text, which is why "de 1" follows "fim"
    // below.
    page.texts.append(textPage(QStringLiteral("de 1")).texts.first());
    page.texts.last().rect.moveTop(40);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.pdf"));
    PageModel model;
    model.pages.append(page);
    {
        // Lives just for this block: the handler has to be in place before writePdf logs, and the
        // earlier one is back before the remaining checks.
        const PdfWriterLog log;
        writePdf(model, path);
        QVERIFY2(log.text().startsWith(writer), qPrintable(family + QStringLiteral(": ") + log.text()));
    }
    QVERIFY2(pdftools::info(path).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n"))), qPrintable(family));
    QCOMPARE(pdftools::text(path).simplified(), QStringLiteral("Pagina 1 fim de 1"));
    if (fontType.isEmpty())
        return;
    // The own writer embeds every font as a subset: a tagged name, "emb", "sub" and a
    // map back to the characters ("uni").
    const QString fonts = pdftools::fonts(path);
    // The type is escaped because "CID Type 0C (OT)" contains parentheses, which would otherwise
    // form a group and not match themselves. The leading line break ties the match to the start of
    // a row.
    const QRegularExpression row(QStringLiteral("\n[A-Z]{6}\\+\\S+\\s+%1\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s")
                                     .arg(QRegularExpression::escape(fontType)));
    QVERIFY2(fonts.contains(row), qPrintable(family + QStringLiteral("\n") + fonts));
}

void tst_Painters::imageDrawsOnlyTheBoxSidesAsked_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QString>("dark"); // left, top, right, bottom: 1 where a side shows
    const int all = int(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    QTest::newRow("all sides") << all << QStringLiteral("1111");
    // Every side but the right, which in the order left, top, right, bottom reads "1101".
    QTest::newRow("right left to a neighbour") << int(all & ~Qt::RightEdge) << QStringLiteral("1101");
    QTest::newRow("right and bottom left out") << int(Qt::LeftEdge | Qt::TopEdge) << QStringLiteral("1100");
    QTest::newRow("no side") << 0 << QStringLiteral("0000");
}

// Draws a box with the given sides and samples the middle of each one. The fill is white, so a
// dark pixel can only come from a rule.
void tst_Painters::imageDrawsOnlyTheBoxSidesAsked()
{
    QFETCH(int, edges);
    QFETCH(QString, dark);
    Page page;
    page.size = QSizeF(297, 210);
    BoxItem box;
    box.rect = QRectF(50, 100, 40, 20);
    box.fill = QColor(Qt::white);
    box.border = Qt::black;
    // At 300 dpi this is 0.75 / 72 * 300 = 3.125 pixels, wide enough to leave room for rounding a
    // sample to the nearest pixel.
    box.borderWidthPt = 0.75;
    box.edges = Qt::Edges(edges);
    page.boxes.append(box);

    const QImage image = renderPage(page, 300);
    const double px = 300 / 25.4;
    // The middles of the sides of the box at 50 to 90 mm across and 100 to 120 mm down, in the
    // order of the "dark" column, since the string is built up in this sequence.
    const QList<QPointF> sides{{50, 110}, {70, 100}, {90, 110}, {70, 120}};
    QString seen;
    for (const QPointF &at : sides)
        seen += qGray(image.pixel(qRound(at.x() * px), qRound(at.y() * px))) < 128 ? u'1' : u'0';
    QCOMPARE(seen, dark);
    // The corner where two drawn sides meet is closed.
    if (dark.startsWith(QStringLiteral("11")))
        QVERIFY(qGray(image.pixel(qRound(50 * px), qRound(100 * px))) < 128);
}

void tst_Painters::rulesOfNeighbouringCellsJoinButKeepTheirGaps()
{
    // A row of three cells, each drawing its top and left sides, a fourth one after
    // a gap, a row below with a right side only, and a free line of another colour.
    Page page;
    page.size = QSizeF(297, 210);
    const auto cell = [&page](double x, double y, double width, Qt::Edges edges) {
        BoxItem box;
        box.rect = QRectF(x, y, width, 10);
        box.border = Qt::black;
        box.borderWidthPt = 0.75;
        box.edges = edges;
        page.boxes.append(box);
    };
    // The three cells meet at 40 and 60 mm, so their top rules cover 20 to 80 mm without a break.
    // The next cell starts at 100 mm, and the 20 mm between must stay empty.
    for (double x : {20.0, 40.0, 60.0})
        cell(x, 20, 20, Qt::TopEdge | Qt::LeftEdge);
    cell(100, 20, 20, Qt::TopEdge | Qt::LeftEdge);
    // These two have their right sides at x = 40 mm, one from 40 to 50 mm and the other from 50 to
    // 60 mm down. That is also where the second cell of the row above has its left side, which
    // ends at 30 mm, so the samples can tell joining from running on too far.
    cell(20, 40, 20, Qt::RightEdge);
    cell(20, 50, 20, Qt::RightEdge);
    // Two lines at the same height with the same colour and width, 10 mm apart: alike in
    // everything but touching, so they must not be joined across 50 to 60 mm.
    page.lines.append(LineItem{QPointF(20, 70), QPointF(50, 70), 0.75, Qt::red});
    page.lines.append(LineItem{QPointF(60, 70), QPointF(90, 70), 0.75, Qt::red});

    const QImage image = renderPage(page, 300);
    const auto at = [&image](double x, double y) { return image.pixelColor(qRound(x * 300 / 25.4), qRound(y * 300 / 25.4)); };
    const auto dark = [&at](double x, double y) { return qGray(at(x, y).rgb()) < 128; };
    // The rule over the row runs on from cell to cell, corners closed...
    for (double x : {20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 100.0, 110.0})
        QVERIFY2(dark(x, 20), qPrintable(QString::number(x)));
    QVERIFY(dark(40, 25));
    // ...and stops where the cells do.
    QVERIFY(!dark(85, 20));
    QVERIFY(!dark(95, 20));
    // The bottom of the third cell, which asked for no bottom side.
    QVERIFY(!dark(70, 30));
    // Stacked cells join their sides; the row's top rule does not reach them.
    QVERIFY(dark(40, 45));
    QVERIFY(dark(40, 55));
    QVERIFY(!dark(40, 35));
    // A line keeps its colour and its gap.
    QCOMPARE(at(30, 70), QColor(Qt::red));
    QCOMPARE(at(80, 70), QColor(Qt::red));
    QCOMPARE(at(55, 70), QColor(Qt::white));
}

// Prints pages 2 to 3 of four, twice, into a PDF. The copies must come as whole sets (2, 3, 2, 3),
// and the bookmarks must follow the sheets that were printed, not the pages of the model.
void tst_Painters::printerHonoursRangeAndCopies()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // The printer counts pages from 1, the outline below from 0. "Terceira" at index 2 is
    // therefore page 3, the second sheet printed, and "Primeira" at index 0 lies outside the
    // range.
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    printer.setDocName(QStringLiteral("outro nome"));
    PageModel model = numberedModel(4);
    model.outline = {{QStringLiteral("Primeira"), 0, 10}, {QStringLiteral("Terceira"), 2, 10}};

    printReport(model, printer);

    QCOMPARE(pageMarkers(path), (QStringList{QStringLiteral("Pagina 2"), QStringLiteral("Pagina 3"),
                                             QStringLiteral("Pagina 2"), QStringLiteral("Pagina 3")}));
    // A bookmark of a printed page points at its first copy; the others are left out.
    QCOMPARE(pdftools::outline(path), QStringList{QStringLiteral("Terceira @ 2")});
    const QString info = pdftools::info(path);
    // The job is named after the document, whatever the printer was called before.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Mapa de teste\n"))), qPrintable(info));
    QVERIFY2(isA4Landscape(info), qPrintable(info));
}

// Asks for pages 5 to 6 of a report of four. printReport must throw base::Error, and no output
// file may exist afterwards, not even an empty one.
void tst_Painters::printerRefusesEmptyRange()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(5, 6);
    QVERIFY_THROWS_EXCEPTION(base::Error, printReport(numberedModel(4), printer));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}

// Creates the Qt application object before running the tests, which fonts and painting depend on.
// The class is declared in this source file and not in a header, so the code moc generates for it
// has to be included after it.
QTEST_MAIN(tst_Painters)
#include "tst_painters.moc"
