#include "PdfTools.h"
#include "reporting/Error.h"
#include "reporting/Painters.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace reporting;

namespace {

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
    for (const QString &page : pdftools::pageTexts(path))
        markers.append(page.simplified().section(QLatin1Char(' '), 0, 1));
    return markers;
}

// pdfinfo's "Page size:  842 x 595 pts (A4)": A4 paper, wider than high.
bool isA4Landscape(const QString &info)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(
        "Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)")).match(info);
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_Painters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfHoldsTextFontsTitleAndPaper();
    void pdfFailureKeepsEarlierFile();
    void pdfWriteFailureGivesTheSystemsReason();
    void imageShowsBoxAtItsPlace_data();
    void imageShowsBoxAtItsPlace();
    void imageDrawsTextInsideItsBox();
    void imageDrawsOnlyTheBoxSidesAsked_data();
    void imageDrawsOnlyTheBoxSidesAsked();
    void printerHonoursRangeAndCopies();
    void printerRefusesEmptyRange();
};

void tst_Painters::pdfHoldsTextFontsTitleAndPaper()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    PageModel model = numberedModel(2);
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
    const QStringList fontLines = pdftools::fonts(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QStringList embedded;
    for (const QString &line : fontLines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() > 5, qPrintable(line));
        QCOMPARE(columns.at(columns.size() - 5), QStringLiteral("yes"));
        embedded.append(columns.first());
    }
    embedded.sort();
    QCOMPARE(embedded, (QStringList{QStringLiteral("LiberationSans"), QStringLiteral("LiberationSans-Bold")}));

    const QString info = pdftools::info(path);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Mapa de teste\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Programa de teste\n"))), qPrintable(info));
    QVERIFY2(isA4Landscape(info), qPrintable(info));
}

void tst_Painters::pdfFailureKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    writePdf(numberedModel(1), path);
    const QByteArray earlier = readAll(path);
    QVERIFY(earlier.startsWith("%PDF"));

    try {
        writePdf(PageModel(), path);
        QFAIL("an empty report was written");
    } catch (const reporting::Error &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QCOMPARE(readAll(path), earlier);

    const QString missingFolder = dir.filePath(QStringLiteral("nao-existe/report.pdf"));
    try {
        writePdf(numberedModel(1), missingFolder);
        QFAIL("a PDF was written into a missing folder");
    } catch (const reporting::Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\"")
                                            .arg(missingFolder)),
                 qPrintable(e.message()));
    }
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
    limit.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString message;
    try {
        writePdf(numberedModel(40), path);
    } catch (const reporting::Error &e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, sinal);
    QCOMPARE(message, QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\": %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_Painters::imageShowsBoxAtItsPlace_data()
{
    QTest::addColumn<double>("dpi");
    QTest::newRow("screen 100%") << 96.0;
    QTest::newRow("zoom 50%") << 48.0;
    QTest::newRow("zoom 150%") << 144.0;
}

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
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::blue);
    picture.setPixelColor(1, 0, Qt::green);
    page.images.append(ImageItem{QRectF(150, 20, 40, 10), picture}); // stretched to the box

    const QImage image = renderPage(page, dpi);
    const double px = dpi / 25.4;
    QCOMPARE(image.size(), QSize(qCeil(297 * px), qCeil(210 * px)));
    QCOMPARE(image.pixelColor(int(70 * px), int(110 * px)), QColor(Qt::red));
    QCOMPARE(image.pixelColor(int(45 * px), int(110 * px)), QColor(Qt::white));
    QCOMPARE(image.pixelColor(int(70 * px), int(125 * px)), QColor(Qt::white));
    QCOMPARE(image.pixelColor(int(155 * px), int(25 * px)), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(int(185 * px), int(25 * px)), QColor(Qt::green));
    QCOMPARE(image.pixelColor(int(185 * px), int(32 * px)), QColor(Qt::white));
    // The border runs along the edge of the box.
    QVERIFY(qGray(image.pixel(int(70 * px), qRound(100 * px))) < 128);
}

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

void tst_Painters::imageDrawsOnlyTheBoxSidesAsked_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QString>("dark"); // left, top, right, bottom: 1 where a side shows
    const int all = int(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    QTest::newRow("all sides") << all << QStringLiteral("1111");
    QTest::newRow("right left to a neighbour") << int(all & ~Qt::RightEdge) << QStringLiteral("1101");
    QTest::newRow("right and bottom left out") << int(Qt::LeftEdge | Qt::TopEdge) << QStringLiteral("1100");
    QTest::newRow("no side") << 0 << QStringLiteral("0000");
}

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
    box.borderWidthPt = 0.75;
    box.edges = Qt::Edges(edges);
    page.boxes.append(box);

    const QImage image = renderPage(page, 300);
    const double px = 300 / 25.4;
    const QList<QPointF> sides{{50, 110}, {70, 100}, {90, 110}, {70, 120}};
    QString seen;
    for (const QPointF &at : sides)
        seen += qGray(image.pixel(qRound(at.x() * px), qRound(at.y() * px))) < 128 ? u'1' : u'0';
    QCOMPARE(seen, dark);
    // The corner where two drawn sides meet is closed.
    if (dark.startsWith(QStringLiteral("11")))
        QVERIFY(qGray(image.pixel(qRound(50 * px), qRound(100 * px))) < 128);
}

void tst_Painters::printerHonoursRangeAndCopies()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    printer.setDocName(QStringLiteral("outro nome"));

    printReport(numberedModel(4), printer);

    QCOMPARE(pageMarkers(path), (QStringList{QStringLiteral("Pagina 2"), QStringLiteral("Pagina 3"),
                                             QStringLiteral("Pagina 2"), QStringLiteral("Pagina 3")}));
    const QString info = pdftools::info(path);
    // The job is named after the document, whatever the printer was called before.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Mapa de teste\n"))), qPrintable(info));
    QVERIFY2(isA4Landscape(info), qPrintable(info));
}

void tst_Painters::printerRefusesEmptyRange()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(5, 6);
    QVERIFY_THROWS_EXCEPTION(reporting::Error, printReport(numberedModel(4), printer));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}

QTEST_MAIN(tst_Painters)
#include "tst_painters.moc"
