#include "PdfTools.h"
#include "SmallReport.h"
#include "ThreadCount.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "reportdata/DataSetSource.h"
#include "reporting/FileBatch.h"
#include "reporting/Layout.h"
#include "reporting/Painters.h"
#include "reporting/PdfStream.h"
#include "reporting/Report.h"
#include "reporting/ShapeElement.h"
#include "reporting/SubReport.h"
#include "reporting/TextElement.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace reporting;

namespace {

// Chambers of carcass rows on small pages with "Página N de M" right-aligned at the
// foot: each chamber's band holds a two-column table running over pages and a frame
// that stretches with the band, drawn on the band's first page once the band has
// ended on a later one.
struct StretchedReport
{
    data::DataSet master, detail;
    DataSetSource masterSource{master}, detailSource{detail};
    Report report;

    explicit StretchedReport(int rowsPerChamber)
        : master(table({QStringLiteral("ID_CAMARA"), QStringLiteral("CAMARA")},
                       {{1, QStringLiteral("Câmara Um")}, {2, QStringLiteral("Câmara Dois")}})),
          detail(table({QStringLiteral("ID_CAMARA"), QStringLiteral("SEQ")}, rowsOf(rowsPerChamber)))
    {
        smallPage(report);
        report.setDocumentTitle(QStringLiteral("Mapa de teste"));
        report.setDataSource(&masterSource);

        Group &chamber = report.addGroup(QStringLiteral("ID_CAMARA"));
        chamber.setStartsNewPage(true);
        chamber.setOutlineCaption([this] { return master.value(QStringLiteral("CAMARA")).toString(); });
        chamber.header().setHeight(5);
        chamber.header().addDataText(QStringLiteral("CAMARA"), QRectF(0, 0, 40, 5));
        chamber.header().setBeforePrint([this] {
            detail.setFiltered(false);
            detail.setFilter(QStringLiteral("ID_CAMARA = ") + master.value(QStringLiteral("ID_CAMARA")).toString());
            detail.setFiltered(true);
        });
        report.detail().setHeight(6);
        report.detail().setMayGrow(true);
        report.detail().addShape(QRectF(0, 0, 90, 6)).setStretchesWithParent(true);
        Report &child = report.detail().addSubReport(QRectF(0, 0, 90, 5)).report();
        child.setDataSource(&detailSource);
        child.setColumns(2, 45);
        child.detail().setHeight(5);
        child.detail().addDataText(QStringLiteral("SEQ"), QRectF(2, 0, 20, 5)).setDisplayFormat(QStringLiteral("'S'0"));
        report.summary().setHeight(5);
        report.summary().addLabel(QStringLiteral("FIM"), QRectF(0, 0, 20, 5));
    }

    static QVector<QVector<QVariant>> rowsOf(int count)
    {
        QVector<QVector<QVariant>> rows;
        for (int chamber = 1; chamber <= 2; ++chamber) {
            for (int i = 1; i <= count; ++i)
                rows.append({chamber, chamber * 1000 + i});
        }
        return rows;
    }
};

QStringList describe(const Page &page)
{
    QStringList out;
    for (const TextRun &t : page.texts)
        out.append(QStringLiteral("T %1 %2 %3").arg(t.text).arg(t.rect.x()).arg(t.rect.y()));
    for (const BoxItem &b : page.boxes)
        out.append(QStringLiteral("B %1 %2 %3 %4").arg(b.rect.x()).arg(b.rect.y()).arg(b.rect.width()).arg(b.rect.height()));
    for (const LineItem &l : page.lines)
        out.append(QStringLiteral("L %1 %2 %3 %4").arg(l.from.x()).arg(l.from.y()).arg(l.to.x()).arg(l.to.y()));
    return out;
}

// Keeps what layout hands over, and which pages had begun when it did.
class Recorder : public PageSink
{
public:
    struct Handed
    {
        int index;
        Page page;
        QList<qsizetype> numbered;
    };
    std::vector<Handed> pages;
    QVector<PageText> numbers;

    void page(int index, Page page, const QList<qsizetype> &numbered) override
    {
        pages.push_back({index, std::move(page), numbered});
    }
    void pageNumbers(const QVector<PageText> &texts) override { numbers = texts; }
};

} // namespace

class tst_PdfStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesAreHandedOverFinishedAndInOrder();
    void streamedPdfHasTheSameWordsAtTheSamePlaces_data();
    void streamedPdfHasTheSameWordsAtTheSamePlaces();
    void stoppedLayoutLeavesNoThread_data();
    void stoppedLayoutLeavesNoThread();
    void fontTheWriterCannotEmbedGivesNothing_data();
    void fontTheWriterCannotEmbedGivesNothing();
};

// A page goes over only once nothing more is drawn on it: the frame of a band that ran
// on to later pages included; with its page numbers put in, every page is the page
// the layout that keeps them all makes.
void tst_PdfStream::pagesAreHandedOverFinishedAndInOrder()
{
    StretchedReport kept(30);
    const PageModel whole = layoutReport(kept.report);
    QVERIFY2(whole.pages.size() >= 4, qPrintable(QString::number(whole.pages.size())));

    StretchedReport streamed(30);
    Recorder sink;
    const PageModel rest = layoutReport(streamed.report, {}, sink);

    QCOMPARE(int(sink.pages.size()), int(whole.pages.size()));
    QCOMPARE(rest.pages.size(), whole.pages.size());
    QCOMPARE(rest.outline.size(), whole.outline.size());
    for (int i = 0; i < int(sink.pages.size()); ++i) {
        Recorder::Handed &handed = sink.pages[size_t(i)];
        QCOMPARE(handed.index, i);
        QVERIFY(rest.pages.at(i).texts.isEmpty() && rest.pages.at(i).boxes.isEmpty());
        QCOMPARE(rest.pages.at(i).size, whole.pages.at(i).size);
        QCOMPARE(handed.numbered.size(), 1);
        QVERIFY(handed.page.texts.at(handed.numbered.first()).text.isEmpty());
        for (const PageText &number : std::as_const(sink.numbers)) {
            if (number.page == i)
                handed.page.texts[number.index].text = number.text;
        }
        QCOMPARE(describe(handed.page), describe(whole.pages.at(i)));
    }
}

void tst_PdfStream::streamedPdfHasTheSameWordsAtTheSamePlaces_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one page") << 2;
    QTest::newRow("bands over pages") << 30;
    QTest::newRow("more pages than wait for the writer") << 90;
}

// The file written while layout goes on reads as the one written from the whole page
// model: the same words at the same places, the page numbers drawn last included, the
// same bookmarks and title.
void tst_PdfStream::streamedPdfHasTheSameWordsAtTheSamePlaces()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString expectedPath = dir.filePath(QStringLiteral("whole.pdf"));
    const QString actualPath = dir.filePath(QStringLiteral("streamed.pdf"));

    StretchedReport kept(rows);
    writePdf(layoutReport(kept.report), expectedPath);

    StretchedReport streamed(rows);
    PdfStream stream;
    const PageModel rest = layoutReport(streamed.report, {}, stream);
    const std::optional<QByteArray> written = stream.finish(rest);
    QVERIFY(written);
    FileBatch file;
    file.add(actualPath, *written, QStringLiteral("arquivo PDF"));
    file.commit();

    const QList<pdftools::Word> expected = pdftools::words(expectedPath);
    const QList<pdftools::Word> actual = pdftools::words(actualPath);
    QVERIFY(expected.size() > 4);
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const pdftools::Word &e = expected.at(i);
        const pdftools::Word &a = actual.at(i);
        QVERIFY2(a.page == e.page && a.text == e.text && a.box == e.box,
                 qPrintable(QStringLiteral("word %1: \"%2\" p%3 %4,%5 where \"%6\" p%7 %8,%9 was")
                                .arg(i).arg(a.text).arg(a.page).arg(a.box.x()).arg(a.box.y())
                                .arg(e.text).arg(e.page).arg(e.box.x()).arg(e.box.y())));
    }
    QCOMPARE(pdftools::outline(actualPath), pdftools::outline(expectedPath));
    QVERIFY(pdftools::info(actualPath).contains(QStringLiteral("Mapa de teste")));
    // Written object by object, it still reads as one whole file.
    QCOMPARE(pdftools::structureFaults(actualPath), QString());
    QVERIFY(pdftools::metadata(actualPath).contains(QStringLiteral("<rdf:li xml:lang=\"x-default\">Mapa de teste</rdf:li>")));
}

void tst_PdfStream::stoppedLayoutLeavesNoThread_data()
{
    QTest::addColumn<int>("cancelAtPage"); // 0: a data source fails instead
    QTest::newRow("cancelled on page 3") << 3;
    QTest::newRow("data error in the second chamber") << 0;
}

// Layout stopped half-way, with pages already with the writer: the error comes out as
// it was, and once the stream is gone no thread of it is left running.
void tst_PdfStream::stoppedLayoutLeavesNoThread()
{
    QFETCH(int, cancelAtPage);
    const int before = threadCount();
    StretchedReport failing(30);
    if (cancelAtPage == 0) {
        failing.report.detail().setBeforePrint([&failing] {
            if (failing.master.value(QStringLiteral("ID_CAMARA")).toInt() == 2)
                throw base::Error(QStringLiteral("conexão perdida"));
        });
    }
    const Progress progress = [cancelAtPage](const ProgressStep &step) {
        return cancelAtPage == 0 || step.count < cancelAtPage;
    };
    bool cancelled = false, failed = false;
    {
        PdfStream stream;
        QCOMPARE(threadCount(), before + 1);
        try {
            layoutReport(failing.report, progress, stream);
        } catch (const base::Cancelled &) {
            cancelled = true;
        } catch (const base::Error &e) {
            failed = e.message() == QStringLiteral("conexão perdida");
        }
    }
    QCOMPARE(cancelled, cancelAtPage != 0);
    QCOMPARE(failed, cancelAtPage == 0);
    // The writer has returned once the stream is gone; the system may take a moment
    // more to take its thread off the list.
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), before, 2000);
}

void tst_PdfStream::fontTheWriterCannotEmbedGivesNothing_data()
{
    QTest::addColumn<bool>("inPageNumbers"); // else in the summary, after pages went over
    QTest::newRow("a text of the last page") << false;
    QTest::newRow("a page number, drawn last") << true;
}

// A text in a font only Qt's writer embeds (a Type 1 file), met once pages are with the
// writer: finish() gives nothing, so that the caller lays the report out again for the
// other writer, and the writer's thread is gone with the stream.
void tst_PdfStream::fontTheWriterCannotEmbedGivesNothing()
{
    QFETCH(bool, inPageNumbers);
    const QString type1 = pdftools::familyWithOutlines({});
    QVERIFY2(!type1.isEmpty(), "no Type 1 font: scripts/install-deps.sh installs one");
    const int before = threadCount();
    StretchedReport report(90);
    TextElement &text = inPageNumbers
                            ? report.report.pageFooter().addSystemVariable(TextElement::SystemVariable::PageNofM,
                                                                           QRectF(0, 0, 40, 5))
                            : report.report.summary().addLabel(QStringLiteral("fim"), QRectF(30, 0, 20, 5));
    text.font().family = type1;
    {
        PdfStream stream;
        const PageModel rest = layoutReport(report.report, {}, stream);
        QVERIFY(rest.pages.size() > 4);
        QVERIFY(!stream.finish(rest));
    }
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), before, 2000);
}

QTEST_MAIN(tst_PdfStream)
#include "tst_pdfstream.moc"
