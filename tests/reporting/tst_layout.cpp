/*
 * Builds small reports in code over in-memory tables, lays them out and checks the resulting page
 * model: page counts, positions, widths, colours, outline entries and texts. A typical test fills
 * a data set, wraps it in a source, sets up bands on the small page, calls layoutReport and
 * compares the pages with positions worked out by hand in millimetres. Expected positions are
 * absolute: the band's own offset plus the 5 mm margin and, for the body, its top at y 15. The
 * chamber fixture is shared by the tests that need a filtered detail set, and its callbacks change
 * the data and the label colour while the layout runs. Text wrapping and value formatting are also
 * tested directly, and one test goes on to write a PDF and read it back.
 */
#include "PageTexts.h"
#include "PdfTools.h"
#include "SmallReport.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "reportdata/DataSetSource.h"
#include "reporting/DisplayFormat.h"
#include "reporting/ImageElement.h"
#include "reporting/Layout.h"
#include "reporting/Painters.h"
#include "reporting/Region.h"
#include "reporting/Report.h"
#include "reporting/ShapeElement.h"
#include "reporting/SubReport.h"
#include "reporting/TextMetrics.h"

#include <QTemporaryDir>
#include <QTest>

using namespace reporting;

namespace {

// A small page (100 x 100 mm, margins 5) framed by a 10 mm header and a 5 mm footer
// with "Página N de M" right-aligned: the body runs from y 15 to y 90.
QStringList describe(const PageModel &model)
{
    // Flattens the model to strings, page by page, with texts first, then boxes, then lines, so
    // that two layouts can be compared as lists or dumped in a failure message. Fonts, text
    // widths, images and outline entries are left out, so equal lists do not prove those equal.
    QStringList out;
    for (const Page &page : model.pages) {
        out.append(QStringLiteral("page"));
        for (const TextRun &t : page.texts)
            out.append(QStringLiteral("T %1 %2 %3 %4").arg(t.text).arg(t.rect.x()).arg(t.rect.y()).arg(t.color.name()));
        for (const BoxItem &b : page.boxes)
            out.append(QStringLiteral("B %1 %2 %3 %4").arg(b.rect.x()).arg(b.rect.y()).arg(b.rect.width()).arg(b.rect.height()));
        for (const LineItem &l : page.lines)
            out.append(QStringLiteral("L %1 %2 %3 %4").arg(l.from.x()).arg(l.from.y()).arg(l.to.x()).arg(l.to.y()));
    }
    return out;
}

// The R08 pattern in small: one master row per chamber, a detail data set filtered
// to the page's chamber by the page header, a chamber header that reprints, and the
// carcass rows in a two-column sub-report under it.
struct ChamberReport
{
    // The declaration order matters: the sources bind to the two data sets in their initializers,
    // so the sets must be constructed before them, and they are destroyed after the sources and
    // the report.
    data::DataSet master, detail;
    DataSetSource masterSource{master}, detailSource{detail};
    Report report;
    // Points to a label created in the child's detail band by the constructor. The row callback
    // changes it through this pointer, so the report must stay alive as long as the callback can
    // run.
    TextElement *status = nullptr;

    // The callbacks set up here capture this, so a copied or moved fixture would still act on the
    // data sets and label of the first object. The tests therefore build it in place and hand out
    // only its report.
    ChamberReport(const QVector<QVector<QVariant>> &chambers, const QVector<QVector<QVariant>> &rows)
        : master(table({QStringLiteral("ID_CAMARA"), QStringLiteral("CAMARA")}, chambers)),
          detail(table({QStringLiteral("ID_CAMARA"), QStringLiteral("SEQ"), QStringLiteral("GRAXARIA"),
                        QStringLiteral("TOTAL")}, rows))
    {
        smallPage(report);
        report.setDataSource(&masterSource);
        // Each chamber starts a page, so the page header is the point where the detail set can be
        // switched to the chamber of the master's current row, for example "ID_CAMARA = 2". It
        // also runs on a continuation page, in the middle of a chamber's rows, where setting the
        // same filter again must not send the sub-report back to its first row.
        report.pageHeader().setBeforePrint([this] {
            const QString id = master.value(QStringLiteral("ID_CAMARA")).toString();
            detail.setFiltered(false);
            detail.setFilter(QStringLiteral("ID_CAMARA = ") + id);
            detail.setFiltered(true);
        });
        // The report's rows are the chambers themselves, so each group holds one master row, and
        // its length on paper comes from the sub-report in the detail band.
        Group &chamber = report.addGroup(QStringLiteral("ID_CAMARA"));
        chamber.setStartsNewPage(true);
        chamber.setReprintsHeader(true);
        chamber.header().setHeight(5);
        chamber.header().addDataText(QStringLiteral("CAMARA"), QRectF(0, 0, 40, 5));
        // Reads from the detail source instead of the report's own, so it shows the total on the
        // filtered set's current row. chamberRows repeats the total on each row of a chamber,
        // which makes it independent of the row the set stands on.
        chamber.header().addDataText(QStringLiteral("TOTAL"), QRectF(50, 0, 20, 5), &detailSource)
            .setBlankWhenZero(true);

        report.detail().setHeight(5);
        // The band is designed 5 mm high but has to take a whole chamber's list, so it must be
        // allowed to grow.
        report.detail().setMayGrow(true);
        SubReport &carcasses = report.detail().addSubReport(QRectF(0, 0, 90, 5));
        Report &child = carcasses.report();
        child.setDataSource(&detailSource);
        // Two columns of 45 mm fill the 90 mm between the page margins.
        child.setColumns(2, 45);
        child.columnHeader().setHeight(5);
        child.columnHeader().addLabel(QStringLiteral("Seq."), QRectF(0, 0, 20, 5));
        child.detail().setHeight(5);
        // The quoted S is a literal prefix, so 101 prints as "S101". Tests use it to pick rows by
        // chamber: "S1" finds rows of chamber 1 and "S2" those of chamber 2.
        child.detail().addDataText(QStringLiteral("SEQ"), QRectF(0, 0, 20, 5)).setDisplayFormat(QStringLiteral("'S'0"));
        status = &child.detail().addLabel(QStringLiteral("ok"), QRectF(20, 0, 20, 5));
        // One label serves all rows, so its colour must be set both ways on each row. With only
        // the white case, the rows after a rendering row would stay white too.
        child.detail().setBeforePrint([this] {
            const bool rendering = detail.value(QStringLiteral("GRAXARIA")).toDouble() == 1;
            status->setColor(rendering ? Qt::white : Qt::black);
        });
        report.summary().setHeight(5);
        report.summary().addLabel(QStringLiteral("FIM"), QRectF(0, 0, 20, 5));
    }
};

// Numbers rows as chamber * 100 + i, so row 3 of chamber 2 is 203 and its chamber can be read from
// the first digit; a count of 100 or more would run into the next chamber's numbers. Row 2 is the
// one flagged in GRAXARIA, and the total is the value given, not a sum.
QVector<QVector<QVariant>> chamberRows(int chamber, int count, int total)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({chamber, chamber * 100 + i, i == 2 ? 1 : 0, total});
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data runs once
// for each row that partner adds. Helpers that are not tests must therefore stay out of this
// section.
class tst_Layout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupRunsOverPagesAndReprintsHeader();
    void pageNumberOfCountOnEveryPage();
    void twoColumnSubReportFillsColumnsThenPages();
    void pageHeaderFilterFollowsChamberAndRowsContinue();
    void keepTogetherMovesGroupToNextColumn_data();
    void keepTogetherMovesGroupToNextColumn();
    void leftToRightListWrapsAndGrowsBand_data();
    void leftToRightListWrapsAndGrowsBand();
    void memoGrowsRowAndLinesStretch();
    void textBreaksAtEachWidthAndModeAsked_data();
    void textBreaksAtEachWidthAndModeAsked();
    void cellsShareRulesAndKeepTextsOffThem_data();
    void cellsShareRulesAndKeepTextsOffThem();
    void cellTextWiderThanItsRoom_data();
    void cellTextWiderThanItsRoom();
    void hiddenElementsKeepOrGiveBackSpace_data();
    void hiddenElementsKeepOrGiveBackSpace();
    void hiddenSubReportInChainGivesBackSpace();
    void keepTogetherSubReportMovesToNextPage();
    void keptTogetherBlockNeverLeavesAnEmptyPage_data();
    void keptTogetherBlockNeverLeavesAnEmptyPage();
    void subReportInPageHeaderStaysOnItsPage();
    void calcsCountPerGroupAndSumOverall();
    void outlineMarksWhereGroupsAndBandsLand_data();
    void outlineMarksWhereGroupsAndBandsLand();
    void displayFormats_data();
    void displayFormats();
    void sameInputSamePages();
    void unknownFieldStopsLayout();
    void pdfEndToEnd();
};

void tst_Layout::groupRunsOverPagesAndReprintsHeader()
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 16; ++i)
        rows.append({QStringLiteral("A"), i});
    // One row of a second group, which has to open page 4 although page 3 holds just a header and
    // two rows and has 50 mm left.
    rows.append({QStringLiteral("B"), 17});
    data::DataSet set = table({QStringLiteral("G"), QStringLiteral("N")}, rows);
    DataSetSource source(set);

    Report report;
    smallPage(report);
    report.setDataSource(&source);
    Group &group = report.addGroup(QStringLiteral("G"));
    group.setStartsNewPage(true);
    group.setReprintsHeader(true);
    group.header().setHeight(5);
    group.header().addLabel(QStringLiteral("Grupo"), QRectF(0, 0, 20, 5));
    group.header().addDataText(QStringLiteral("G"), QRectF(20, 0, 20, 5));
    report.detail().setHeight(10);
    report.detail().addDataText(QStringLiteral("N"), QRectF(10, 0, 20, 5));

    const PageModel model = layoutReport(report);

    // 75 mm of body: the header (5) and seven rows (70) per page.
    QCOMPARE(model.pages.size(), 4);
    const QStringList expectedGroup{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")};
    const QList<QList<int>> expectedRows{{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}, {15, 16}, {17}};
    for (int p = 0; p < 4; ++p) {
        const Page &page = model.pages.at(p);
        QCOMPARE(page.size, QSizeF(100, 100));
        const TextRun *header = findText(page, QStringLiteral("Grupo"));
        QVERIFY2(header, qPrintable(textsOf(page).join(u'|')));
        QCOMPARE(header->rect.topLeft(), QPointF(5, 15));
        // A single header per page also covers the pages where a group starts: the first print and
        // the reprint must not both happen there.
        QCOMPARE(runsStartingWith(page, QStringLiteral("Grupo")).size(), 1);
        QVERIFY(findText(page, expectedGroup.at(p)));
        QList<int> numbers;
        // Rows start below the group header, at 15 + 5, and their x is the 5 mm margin plus the
        // field's offset of 10.
        double y = 20;
        for (const TextRun &run : page.texts) {
            bool isNumber = false;
            const int n = run.text.toInt(&isNumber);
            // Only row numbers parse as integers; the header caption, the group's texts and the
            // page number text do not, so they are skipped without naming them.
            if (!isNumber)
                continue;
            numbers.append(n);
            QCOMPARE(run.rect.topLeft(), QPointF(15, y));
            y += 10;
        }
        QCOMPARE(numbers, expectedRows.at(p));
    }
}

void tst_Layout::pageNumberOfCountOnEveryPage()
{
    QVector<QVector<QVariant>> rows;
    // 40 rows of 5 mm in a 75 mm body give pages of 15, 15 and 10 rows.
    for (int i = 0; i < 40; ++i)
        rows.append(QVector<QVariant>{i});
    data::DataSet set = table({QStringLiteral("N")}, rows);
    DataSetSource source(set);
    Report report;
    smallPage(report);
    report.setDataSource(&source);
    report.detail().setHeight(5);
    report.detail().addDataText(QStringLiteral("N"), QRectF(0, 0, 20, 5));
    // The test expects a fixed moment here, so it holds only while the report's print time is not
    // taken from the running clock.
    report.pageFooter().addSystemVariable(TextElement::SystemVariable::PrintDateTime, QRectF(0, 0, 40, 5))
        .setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    QImage logo(2, 2, QImage::Format_RGB32);
    logo.fill(Qt::red);
    report.pageHeader().addImage(QRectF(60, 0, 30, 8)).setImage(logo);
    report.setPageDescription(QStringLiteral("Folha %1 de %2")); // the report's wording, not the engine's

    const PageModel model = layoutReport(report);

    QCOMPARE(model.pages.size(), 3); // 15 rows per page
    for (int p = 0; p < 3; ++p) {
        QVERIFY(findText(model.pages.at(p), QStringLiteral("29/02/2024 13:45")));
        QCOMPARE(model.pages.at(p).images.size(), 1);
        // The page header starts at the top margin, so the image's offset of (60, 0) lands at (65,
        // 5).
        QCOMPARE(model.pages.at(p).images.first().rect, QRectF(65, 5, 30, 8));
        const QString expected = QStringLiteral("Folha %1 de 3").arg(p + 1);
        const TextRun *number = findText(model.pages.at(p), expected);
        QVERIFY2(number, qPrintable(textsOf(model.pages.at(p)).join(u'|')));
        // The footer band takes y 90 to 95, and the number's right edge, 55 + 40, meets the right
        // margin at 95.
        QCOMPARE(number->rect, QRectF(55, 90, 40, 5));
        // Masked to the horizontal flags, so that a vertical alignment on the same run does not
        // affect the comparison.
        QCOMPARE(number->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
}

void tst_Layout::twoColumnSubReportFillsColumnsThenPages()
{
    // Thirty rows against 13 per column: 26 fill both columns of page 1 and four are left for page
    // 2.
    ChamberReport fixture({{1, QStringLiteral("Câmara 1")}}, chamberRows(1, 30, 30));
    const PageModel model = layoutReport(fixture.report);

    // Body 15..90: chamber header 15..20, column header 20..25, then 13 rows per column.
    QCOMPARE(model.pages.size(), 2);
    QList<QList<QPointF>> positions(2);
    QList<QList<int>> sequences(2);
    for (int p = 0; p < 2; ++p) {
        for (const TextRun *run : runsStartingWith(model.pages.at(p), QStringLiteral("S1"))) {
            // Turns the printed text back into the row's index: "S127" loses its letter and 100 is
            // subtracted, leaving 27.
            sequences[p].append(run->text.mid(1).toInt() - 100);
            positions[p].append(run->rect.topLeft());
        }
        const auto headers = runsStartingWith(model.pages.at(p), QStringLiteral("Seq."));
        // The four rows on page 2 fit in its first column, so the second column is not opened
        // there and prints no column header.
        QCOMPARE(headers.size(), p == 0 ? 2 : 1);
        QCOMPARE(headers.first()->rect.topLeft(), QPointF(5, 20));
        if (p == 0)
            QCOMPARE(headers.last()->rect.topLeft(), QPointF(50, 20));
        QVERIFY(findText(model.pages.at(p), QStringLiteral("Câmara 1")));
    }
    // Joined in print order and compared with 1 to 30, so a row lost, repeated or swapped at a
    // column or page break shows up here.
    QList<int> all = sequences[0] + sequences[1];
    QList<int> expected;
    for (int i = 1; i <= 30; ++i)
        expected.append(i);
    QCOMPARE(all, expected);
    QCOMPARE(sequences[0].size(), 26);
    QCOMPARE(positions[0].at(0), QPointF(5, 25));
    // Row 13 starts at 25 + 12 * 5 = 85 and ends exactly at the body's bottom, 90, so a row that
    // just fits must not be pushed to the next column.
    QCOMPARE(positions[0].at(12), QPointF(5, 85));
    QCOMPARE(positions[0].at(13), QPointF(50, 25)); // row 14 opens column 2
    QCOMPARE(positions[1].at(0), QPointF(5, 25));   // row 27 opens page 2
    // The summary follows below the sub-report on the last page.
    const TextRun *end = findText(model.pages.at(1), QStringLiteral("FIM"));
    QVERIFY(end);
    // Four rows below the column header end at 25 + 4 * 5 = 45, which is where the next band must
    // start.
    QCOMPARE(end->rect.topLeft(), QPointF(5, 45));
}

void tst_Layout::pageHeaderFilterFollowsChamberAndRowsContinue()
{
    // Chamber 1 needs two pages, chamber 2 one, and chamber 3 has no detail rows but still gets
    // its own page, which makes four.
    QVector<QVector<QVariant>> rows = chamberRows(1, 30, 30) + chamberRows(2, 3, 3);
    ChamberReport fixture({{1, QStringLiteral("Câmara 1")}, {2, QStringLiteral("Câmara 2")},
                           {3, QStringLiteral("Câmara 3")}}, rows);
    const PageModel model = layoutReport(fixture.report);

    QCOMPARE(model.pages.size(), 4);
    // A chamber without rows: its header with a blank total, no table at all.
    QCOMPARE(textsOf(model.pages.at(3)), (QStringList{QStringLiteral("Cabeçalho"), QStringLiteral("Câmara 3"),
                                                      QStringLiteral("FIM"), QStringLiteral("Página 4 de 4")}));
    QVERIFY(findText(model.pages.at(1), QStringLiteral("Câmara 1"))); // reprinted on the continuation page
    QVERIFY(findText(model.pages.at(1), QStringLiteral("30")));      // total read from the filtered detail
    QVERIFY(!findText(model.pages.at(1), QStringLiteral("FIM")));
    const Page &second = model.pages.at(2);
    QVERIFY(findText(second, QStringLiteral("Câmara 2")));
    QVERIFY(findText(second, QStringLiteral("3")));
    QCOMPARE(runsStartingWith(second, QStringLiteral("S2")).size(), 3);
    QCOMPARE(runsStartingWith(second, QStringLiteral("S1")).size(), 0);
    // Rows 127 to 130. The page header has set the same filter again by now, so this also shows
    // that the list went on from where it stopped.
    QCOMPARE(runsStartingWith(model.pages.at(1), QStringLiteral("S1")).size(), 4);

    // The row callback colours every row and never leaks to the next one.
    QList<QColor> colours;
    for (const TextRun *run : runsStartingWith(second, QStringLiteral("ok")))
        colours.append(run->color);
    // Row 2 of each chamber is the flagged one. The black after it proves that the callback resets
    // the shared label.
    QCOMPARE(colours, (QList<QColor>{Qt::black, Qt::white, Qt::black}));
}

void tst_Layout::outlineMarksWhereGroupsAndBandsLand_data()
{
    // The outline entry belongs to the group, not to the printed header, so it must appear at the
    // same place when the header band is hidden.
    QTest::addColumn<bool>("headerVisible");
    QTest::newRow("group header shown") << true;
    QTest::newRow("group header hidden") << false;
}

void tst_Layout::outlineMarksWhereGroupsAndBandsLand()
{
    QFETCH(bool, headerVisible);
    QVector<QVector<QVariant>> rows = chamberRows(1, 30, 30) + chamberRows(2, 3, 3);
    // Chamber 4 has an empty name and no detail rows. It still takes a page, the fifth, and that
    // is where the summary lands.
    ChamberReport fixture({{1, QStringLiteral("Câmara 1")}, {2, QStringLiteral("Câmara 2")},
                           {3, QStringLiteral("Câmara 3")}, {4, QString()}}, rows);
    Group &chamber = *fixture.report.groups().front();
    chamber.header().setVisible(headerVisible);
    // The caption is read from the master's current row at the moment the layout asks for it. The
    // lambda holds the fixture by reference, so the fixture must outlive the layout.
    chamber.setOutlineCaption([&fixture] { return fixture.master.value(QStringLiteral("CAMARA")).toString(); });
    // Spelled differently from the printed "FIM", so the test can tell that the outline uses this
    // caption and not the label's text.
    fixture.report.summary().setOutlineCaption([] { return QStringLiteral("Fim"); });

    const PageModel model = layoutReport(fixture.report);

    // One entry per chamber where it starts (not where its header is reprinted), none
    // for a blank caption, then the summary band where it printed.
    QStringList captions;
    for (const OutlineEntry &entry : model.outline)
        captions.append(entry.caption);
    QCOMPARE(captions, (QStringList{QStringLiteral("Câmara 1"), QStringLiteral("Câmara 2"), QStringLiteral("Câmara 3"),
                                    QStringLiteral("Fim")}));
    // Page indexes from zero. Chamber 1 fills pages 0 and 1, so chamber 2 starts on 2 and chamber
    // 3 on 3.
    const QList<int> chamberPages{0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        const OutlineEntry &entry = model.outline.at(i);
        QCOMPARE(entry.page, chamberPages.at(i));
        QCOMPARE(entry.top, 15.0); // the body's top: every chamber starts a page
        // With the header hidden the chamber's name is not printed, so there is no text to compare
        // the entry with and the fixed top of 15 is the whole check.
        if (headerVisible)
            QCOMPARE(findText(model.pages.at(entry.page), entry.caption)->rect.top(), entry.top);
    }
    const OutlineEntry &end = model.outline.last();
    QCOMPARE(end.page, int(model.pages.size()) - 1);
    const TextRun *fim = findText(model.pages.at(end.page), QStringLiteral("FIM"));
    QVERIFY(fim);
    QCOMPARE(end.top, fim->rect.top());
}

void tst_Layout::keepTogetherMovesGroupToNextColumn_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<int>("secondGroupRows");
    QTest::addColumn<QPointF>("secondGroupStart");
    // A column holds 14 slots of 5 mm below the column header (20..90); the first
    // group takes 11 (10 rows and its footer).
    QTest::newRow("kept together: next column") << true << 6 << QPointF(50, 20);
    // The first group ends at 20 + 11 * 5 = 75 and leaves three slots. The second needs seven, six
    // rows and a footer, so without the keep rule it starts here and breaks.
    QTest::newRow("not kept: runs on in place") << false << 6 << QPointF(5, 75);
    // Twenty rows and a footer need 21 slots and a column has 14. Moving the group could not keep
    // it whole, so it has to start where it stands.
    QTest::newRow("too long for any column: starts in place") << true << 20 << QPointF(5, 75);
}

void tst_Layout::keepTogetherMovesGroupToNextColumn()
{
    QFETCH(bool, keepTogether);
    QFETCH(int, secondGroupRows);
    QFETCH(QPointF, secondGroupStart);

    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 10; ++i)
        rows.append({1, QStringLiteral("a%1").arg(i)});
    for (int i = 1; i <= secondGroupRows; ++i)
        rows.append({2, QStringLiteral("b%1").arg(i)});
    data::DataSet set = table({QStringLiteral("LOTE"), QStringLiteral("SEQ")}, rows);
    DataSetSource source(set);

    Report report;
    smallPage(report);
    // Without the page header the body starts at the top margin, 5. The sub-report's offset of 10
    // and the column header's 5 then put the first row at y 20.
    report.pageHeader().setHeight(0);
    report.pageHeader().setVisible(false);
    report.detail().setHeight(5);
    SubReport &sub = report.detail().addSubReport(QRectF(0, 10, 90, 5));
    Report &child = sub.report();
    child.setDataSource(&source);
    child.setColumns(2, 45);
    child.columnHeader().setHeight(5);
    Group &lot = child.addGroup(QStringLiteral("LOTE"));
    lot.setKeepsTogether(keepTogether);
    lot.footer().setHeight(5);
    lot.footer().addLabel(QStringLiteral("TOTAL:"), QRectF(0, 0, 10, 5));
    // Passing the group limits the count to that group's rows, so the footer starts again from
    // zero for each lot.
    lot.footer().addCalc(TextElement::Calc::Count, QStringLiteral("SEQ"), QRectF(10, 0, 10, 5), &lot)
        .setDisplayFormat(QStringLiteral("#,0;-#,0"));
    child.detail().setHeight(5);
    child.detail().addDataText(QStringLiteral("SEQ"), QRectF(0, 0, 20, 5));
    lot.setOutlineCaption([&set]() -> QString { return QStringLiteral("Lote ") + set.value(QStringLiteral("LOTE")).toString(); });

    const PageModel model = layoutReport(report);
    const TextRun *first = findText(model.pages.at(0), QStringLiteral("b1"));
    QVERIFY(first);
    QCOMPARE(first->rect.topLeft(), secondGroupStart);
    // The outline marks where each lot really started; measuring whether it fits adds
    // no entry.
    QCOMPARE(model.outline.size(), 2);
    QCOMPARE(model.outline.at(1).caption, QStringLiteral("Lote 2"));
    QCOMPARE(model.outline.at(1).page, 0);
    QCOMPARE(model.outline.at(1).top, secondGroupStart.y());
    // Collects the count printed after each "TOTAL:", over all pages because a long group ends on
    // a later one. If measuring a group fed its counter as well, the second total would come out
    // higher than the number of rows.
    QStringList totals;
    for (const Page &page : model.pages) {
        const QStringList texts = textsOf(page);
        // The bound i + 1 leaves room for the text after the caption, and an empty page gives no
        // iteration at all.
        for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i) == QStringLiteral("TOTAL:"))
                totals.append(texts.at(i + 1));
        }
    }
    QCOMPARE(totals, (QStringList{QStringLiteral("10"), QString::number(secondGroupRows)}));
}

void tst_Layout::leftToRightListWrapsAndGrowsBand_data()
{
    QTest::addColumn<int>("lots");
    QTest::addColumn<int>("lines");
    // Eight lots exactly fill one line, so this row checks that a full line does not open an empty
    // second one.
    QTest::newRow("eight: one line") << 8 << 1;
    QTest::newRow("ten: two lines") << 10 << 2;
    QTest::newRow("seventeen: three lines") << 17 << 3;
}

void tst_Layout::leftToRightListWrapsAndGrowsBand()
{
    QFETCH(int, lots);
    QFETCH(int, lines);
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= lots; ++i)
        rows.append(QVector<QVariant>{i * 10});
    data::DataSet set = table({QStringLiteral("LOTE")}, rows);
    DataSetSource source(set);

    Report report;
    smallPage(report);
    report.detail().setHeight(8);
    report.detail().setMayGrow(true);
    // The frame is designed as high as the band and stretches with it, so its final height shows
    // how far the band grew.
    report.detail().addShape(QRectF(0, 0, 90, 8)).setStretchesWithParent(true);
    report.detail().addLabel(QStringLiteral("Lotes:"), QRectF(1, 2, 20, 4));
    SubReport &sub = report.detail().addSubReport(QRectF(40, 2, 48, 4));
    Report &child = sub.report();
    child.setDataSource(&source);
    // Eight columns, the first one 3.81 mm in, each 5.032 mm after the one before. The step, not
    // the slightly larger width of 5.033, decides where a column starts, as the expected positions
    // below show.
    child.setColumns(8, 5.033, 3.81, 5.032);
    child.setTraversal(Report::Traversal::LeftToRight);
    child.detail().setHeight(4);
    child.detail().addDataText(QStringLiteral("LOTE"), QRectF(0.794, 0, 3.175, 4)).setAlignment(Qt::AlignRight);
    report.summary().setHeight(5);
    report.summary().addLabel(QStringLiteral("FIM"), QRectF(0, 0, 20, 5));

    const PageModel model = layoutReport(report);
    QCOMPARE(model.pages.size(), 1);
    const Page &page = model.pages.first();
    for (int i = 0; i < lots; ++i) {
        const TextRun *lot = findText(page, QString::number((i + 1) * 10));
        QVERIFY(lot);
        const QPointF expected(5 + 40 + 3.81 + (i % 8) * 5.032 + 0.794, 15 + 2 + (i / 8) * 4);
        // The offsets are fractions whose sum can differ in the last bits with the order of
        // addition, hence a tolerance instead of an exact match.
        QVERIFY2(qAbs(lot->rect.x() - expected.x()) < 1e-9 && qAbs(lot->rect.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("lot %1 at %2,%3").arg(i + 1).arg(lot->rect.x()).arg(lot->rect.y())));
    }
    // The design height of 8 already holds one line of 4 mm, so only further lines add to it:
    // three lines give 8 + 2 * 4 = 16.
    const double bandHeight = 8 + (lines - 1) * 4;
    QCOMPARE(page.boxes.size(), 1);
    QCOMPARE(page.boxes.first().rect, QRectF(5, 15, 90, bandHeight));
    QCOMPARE(findText(page, QStringLiteral("FIM"))->rect.y(), 15 + bandHeight);
}

void tst_Layout::memoGrowsRowAndLinesStretch()
{
    const QString longText = QStringLiteral("DESTINO-UNIAO-EUROPEIA,CHINA,CHILE,RUSSIA,ARABIA-SAUDITA,HONG-KONG");
    // Three cases for one memo: a long text without spaces, a text that fits on one line, and one
    // with an empty line in the middle.
    data::DataSet set = table({QStringLiteral("STATUS")},
                              {{longText}, {QStringLiteral("x")}, {QStringLiteral("a\n\nb")}});
    DataSetSource source(set);
    Report report;
    smallPage(report);
    report.setDataSource(&source);
    // The band is 1 mm higher than its memo, half a millimetre above and half below. That distance
    // must remain when the memo grows.
    report.detail().setHeight(4.5);
    report.detail().setMayGrow(true);
    report.detail().addLine(QRectF(0, 0, 0, 4.5), LineElement::Orientation::Vertical).setStretchesWithParent(true);
    TextElement &memo = report.detail().addMemo(QRectF(2, 0.5, 25, 3.5), QStringLiteral("STATUS"));
    // The long text has no spaces, so breaking at any character is what lets each line fill the
    // memo's 25 mm.
    memo.setWrap(TextElement::Wrap::AnyCharacter);

    const PageModel model = layoutReport(report);
    QCOMPARE(model.pages.size(), 1);
    const Page &page = model.pages.first();
    const double lineHeight = TextMetrics(memo.font()).lineHeight();

    // The long text breaks into lines that fit, and loses nothing.
    QStringList firstRow;
    // Runs come in print order, so the first row's lines are those between the page header's
    // caption and the "x" of the second row.
    for (const TextRun &run : page.texts) {
        if (run.text == QStringLiteral("x"))
            break;
        if (run.rect.y() < 15)
            continue; // page header
        firstRow.append(run.text);
        QVERIFY2(TextMetrics(memo.font()).width(run.text) <= 25 + 1e-9, qPrintable(run.text));
    }
    QVERIFY2(firstRow.size() >= 3, qPrintable(firstRow.join(u'|')));
    // Joined without separators, the pieces must give back the text exactly: no character dropped
    // at a break and none added.
    QCOMPARE(firstRow.join(QString()), longText);

    // Each row is as high as its lines (plus the 1 mm the design leaves around the
    // memo), the vertical line runs down the whole row, the next row starts below it.
    QVERIFY(lineHeight < 3.5);
    // The memo's 3.5 mm are replaced by the height of its lines and the rest of the band is kept.
    // Four lines of 3 mm, for instance, would give 4.5 + 12 - 3.5 = 13 mm.
    const double firstHeight = 4.5 + firstRow.size() * lineHeight - 3.5;
    QCOMPARE(page.lines.size(), 3);
    QCOMPARE(page.lines.at(0).from, QPointF(5, 15));
    QCOMPARE(page.lines.at(0).to.y(), 15 + firstHeight);
    QCOMPARE(page.lines.at(1).from.y(), 15 + firstHeight);
    QCOMPARE(page.lines.at(1).to.y(), 15 + firstHeight + 4.5); // "x": one line, the design height
    QCOMPARE(findText(page, QStringLiteral("x"))->rect.y(), 15 + firstHeight + 0.5);

    // An empty line in the text stays an empty line.
    const double third = 15 + firstHeight + 4.5 + 0.5;
    QCOMPARE(findText(page, QStringLiteral("a"))->rect.y(), third);
    // Two line heights below "a", because the empty line between them takes up a full line.
    QCOMPARE(findText(page, QStringLiteral("b"))->rect.y(), third + 2 * lineHeight);
}

void tst_Layout::textBreaksAtEachWidthAndModeAsked_data()
{
    // One text broken again and again by the same metrics, as a report does on
    // every row: each width and mode must give its own lines.
    QTest::addColumn<double>("firstWidth");
    QTest::addColumn<bool>("firstAnyCharacter");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("anyCharacter");
    QTest::newRow("narrower after wider") << 60.0 << false << 25.0 << false;
    QTest::newRow("wider after narrower") << 25.0 << false << 60.0 << false;
    QTest::newRow("any character after words") << 25.0 << false << 25.0 << true;
    QTest::newRow("words after any character") << 25.0 << true << 25.0 << false;
}

void tst_Layout::textBreaksAtEachWidthAndModeAsked()
{
    QFETCH(double, firstWidth);
    QFETCH(bool, firstAnyCharacter);
    QFETCH(double, width);
    QFETCH(bool, anyCharacter);
    const QString text = QStringLiteral("UE, CHI, HIL, EUA, CHL, RUS, ARA, ISR, HK, SING, EGITO");
    FontSpec font;
    // The same object answers both requests on purpose. If it remembered lines by text alone, the
    // second call would return those of the first width or mode.
    const TextMetrics metrics(font);
    const QStringList first = metrics.wrap(text, firstWidth, firstAnyCharacter);
    const QStringList lines = metrics.wrap(text, width, anyCharacter);

    // A fresh object has nothing to remember, so its answer is the reference for the reused one.
    QCOMPARE(lines, TextMetrics(font).wrap(text, width, anyCharacter));
    // Asking for the first combination again shows that the second request did not replace its
    // result.
    QCOMPARE(metrics.wrap(text, firstWidth, firstAnyCharacter), first);
    for (const QString &line : lines)
        QVERIFY2(metrics.width(line) <= width + 1e-9, qPrintable(line));
    // Guards the test itself: the two requests must really give different lines, or a wrongly
    // reused result would go unnoticed. Two widths must differ in the number of lines; two modes
    // at one width need only break at different places.
    if (firstWidth != width)
        QVERIFY(lines.size() != first.size());
    else
        QVERIFY(lines != first);
}

void tst_Layout::cellsShareRulesAndKeepTextsOffThem_data()
{
    QTest::addColumn<bool>("cells");
    QTest::addColumn<bool>("lastShown");
    QTest::newRow("cells") << true << true;
    // With the last cell hidden, the third has no neighbour to share a rule with. It must keep its
    // own right side, and its text may reach to that side.
    QTest::newRow("cells, the last one hidden") << true << false;
    QTest::newRow("plain boxes") << false << true;
}

// Four framed cells in a row as a designer places them: overlapping by about a pen
// width (0.26), by more (0.48), apart by a hair (0.05), and a last cell in a region.
// Asked for, each join prints one rule (the right-hand cell's left side) and every
// text keeps the margin from the rules on both sides, numbers printed whole.
void tst_Layout::cellsShareRulesAndKeepTextsOffThem()
{
    QFETCH(bool, cells);
    QFETCH(bool, lastShown);
    // Pen width in millimetres: 0.75 pt at 72 points per inch of 25.4 mm is about 0.26.
    constexpr double kPen = 0.75 * 25.4 / 72, kMargin = 0.5;
    const QList<QPair<double, double>> spans{{0, 6.08}, {5.82, 14.02}, {13.54, 30}, {30.05, 50}};
    Report report;
    smallPage(report);
    report.detail().setHeight(5);
    report.detail().setSharesCellBorders(cells);
    report.detail().setCellTextMargin(cells ? kMargin : 0);
    // Even cells get right-aligned numbers and odd ones left-aligned codes. The first number is
    // short because its cell has the least room: 5.82 to the next rule, less one pen width and two
    // margins, is about 4.56 mm.
    for (qsizetype i = 0; i < spans.size(); ++i) {
        ElementContainer *where = &report.detail();
        if (i == 3) {
            // A region's children are placed in the band's coordinates, not relative to the
            // region, so the cell keeps its x of 30.05. Putting it in a region makes the layout
            // find neighbours across containers.
            Region &region = report.detail().addRegion(QRectF(30.05, 0, 19.95, 5));
            region.setVisible(lastShown);
            where = &region;
        }
        const QRectF cell(spans[i].first, 0, spans[i].second - spans[i].first, 5);
        where->addShape(cell).setBorderWidthPt(0.75);
        // Right-aligned numbers and left-aligned codes given their whole cell.
        where->addLabel(i % 2 ? QStringLiteral("AB%1").arg(i) : QString::number(i ? 1000 + i : 12), cell)
            .setAlignment((i % 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    }

    const PageModel model = layoutReport(report);
    const Page &page = model.pages.first();
    const qsizetype shown = lastShown ? 4 : 3;
    QCOMPARE(page.boxes.size(), shown);
    // A default box has all four sides, which makes it the reference for a cell that shares none.
    const Qt::Edges all = BoxItem().edges;
    for (qsizetype i = 0; i < shown; ++i) {
        // A cell gives up its right side only if sharing is on and a visible cell follows it.
        const bool joined = cells && i + 1 < shown;
        QCOMPARE(page.boxes[i].rect, QRectF(5 + spans[i].first, 15, spans[i].second - spans[i].first, 5));
        QCOMPARE(page.boxes[i].edges, joined ? all & ~Qt::Edges(Qt::RightEdge) : all);

        const TextRun &text = page.texts[i + 1]; // after the page header's caption
        const double leftRule = 5 + spans[i].first;
        // In a join the right-hand rule is the next cell's left side. For the first cell that is 5
        // + 5.82 = 10.82, not its own edge at 11.08.
        const double rightRule = 5 + (joined ? spans[i + 1].first : spans[i].second);
        if (!cells) {
            QCOMPARE(text.rect.left(), leftRule);
            QCOMPARE(text.rect.right(), 5 + spans[i].second);
            continue;
        }
        // The rule is centred on the cell's edge, so half the pen reaches into the cell, and the
        // margin is counted from there.
        QCOMPARE(text.rect.left(), leftRule + kPen / 2 + kMargin);
        QCOMPARE(text.rect.right(), rightRule - kPen / 2 - kMargin);
        const double needed = TextMetrics(text.font).width(text.text);
        QVERIFY2(needed <= text.rect.width(), qPrintable(text.text)); // whole, inside the margins
    }
}

void tst_Layout::cellTextWiderThanItsRoom_data()
{
    QTest::addColumn<bool>("caption");
    QTest::newRow("a value prints whole and centred") << false;
    QTest::newRow("a caption prints smaller, clear of the rules") << true;
}

// A 6 mm cell leaves 4.74 mm between its margins, half what "123456" needs at 8 pt.
void tst_Layout::cellTextWiderThanItsRoom()
{
    QFETCH(bool, caption);
    constexpr double kPen = 0.75 * 25.4 / 72, kMargin = 0.5;
    data::DataSet set = table({QStringLiteral("N")}, {{QStringLiteral("123456")}});
    DataSetSource source(set);
    Report report;
    smallPage(report);
    report.setDataSource(&source);
    report.detail().setHeight(5);
    report.detail().setCellTextMargin(kMargin);
    report.detail().addShape(QRectF(10, 0, 6, 5)).setBorderWidthPt(0.75);
    // Both variants print the same characters in the same cell; the one difference is whether the
    // text is a fixed caption or a value from the data, and that decides how the shortage of room
    // is handled.
    TextElement &text = caption ? report.detail().addLabel(QStringLiteral("123456"), QRectF(10, 0, 6, 5))
                                : report.detail().addDataText(QStringLiteral("N"), QRectF(10, 0, 6, 5));
    text.setAlignment(Qt::AlignRight | Qt::AlignTop);

    const PageModel model = layoutReport(report);
    const TextRun &number = model.pages.first().texts[1];
    QCOMPARE(number.text, QStringLiteral("123456"));
    const double needed = TextMetrics(number.font).width(number.text);
    // A data value keeps its font size, and its rectangle widens to the full text around the
    // cell's centre at 5 + 10 + 3 = 18, in spite of the right alignment. It may cross the rules,
    // but no digit is lost.
    if (!caption) {
        QCOMPARE(number.font.pointSize, text.font().pointSize);
        QCOMPARE(number.rect.width(), needed);
        QCOMPARE(number.rect.center().x(), 5 + 10 + 3.0);
        return;
    }
    // A caption keeps to the room between the rules, from about 15.63 to 20.37, and its font
    // shrinks until it fits.
    QCOMPARE(number.rect.left(), 5 + 10 + kPen / 2 + kMargin);
    QCOMPARE(number.rect.right(), 5 + 16 - kPen / 2 - kMargin);
    QVERIFY2(needed <= number.rect.width(), qPrintable(QString::number(needed)));
    FontSpec larger = number.font; // the largest size that fits, to a twentieth of a point
    larger.pointSize += 0.05;
    QVERIFY(TextMetrics(larger).width(number.text) > number.rect.width());
}

void tst_Layout::hiddenElementsKeepOrGiveBackSpace_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("givesBack");
    QTest::addColumn<bool>("longText");
    QTest::addColumn<double>("bandHeight");
    QTest::addColumn<double>("belowTop");
    QTest::addColumn<int>("boxes");
    QTest::newRow("shown, fits") << true << false << false << 10.0 << 8.0 << 1;
    QTest::newRow("hidden, keeps its space") << false << false << false << 10.0 << 8.0 << 0;
    // The long text would make a visible region grow. A hidden one that keeps its space counts
    // with its design height, so the positions match the short text's.
    QTest::newRow("hidden, keeps static height though its text is long") << false << false << true << 10.0 << 8.0 << 0;
    // The region's 4 mm are taken out: the label below moves from 8 to 4 and the band shrinks from
    // 10 to 6.
    QTest::newRow("hidden, gives its space back") << false << true << true << 6.0 << 4.0 << 0;
}

void tst_Layout::hiddenElementsKeepOrGiveBackSpace()
{
    QFETCH(bool, visible);
    QFETCH(bool, givesBack);
    QFETCH(bool, longText);
    QFETCH(double, bandHeight);
    QFETCH(double, belowTop);
    QFETCH(int, boxes);

    Report report;
    smallPage(report);
    Band &band = report.detail();
    band.setHeight(10);
    band.setMayGrow(true);
    band.addLabel(QStringLiteral("acima"), QRectF(0, 0, 20, 3));
    Region &region = band.addRegion(QRectF(0, 3, 60, 4));
    // Children of the region use the band's coordinates, so the frame starts at y 3 like the
    // region itself.
    region.addShape(QRectF(0, 3, 60, 4)).setStretchesWithParent(true);
    region.addMemo(QRectF(1, 3, 58, 4))
        .setCaption(longText ? QStringLiteral("muito ").repeated(40) : QStringLiteral("curto"));
    region.setVisible(visible);
    region.setGivesBackSpace(givesBack);
    band.addLabel(QStringLiteral("abaixo"), QRectF(0, 8, 20, 2));
    // The summary's label prints right below the detail band, so its position tells the band's
    // final height.
    report.summary().setHeight(1);
    report.summary().addLabel(QStringLiteral("FIM"), QRectF(0, 0, 20, 1));

    const PageModel model = layoutReport(report);
    const Page &page = model.pages.first();
    QCOMPARE(page.boxes.size(), boxes);
    QCOMPARE(findText(page, QStringLiteral("abaixo"))->rect.y(), 15 + belowTop);
    QCOMPARE(findText(page, QStringLiteral("FIM"))->rect.y(), 15 + bandHeight);
    QCOMPARE(findText(page, QStringLiteral("curto")) != nullptr, visible && !longText);
}

void tst_Layout::hiddenSubReportInChainGivesBackSpace()
{
    // Three boxed lists one below the other; hiding the middle one pulls the last up.
    data::DataSet set = table({QStringLiteral("DESCRICAO")}, {{QStringLiteral("um")}, {QStringLiteral("dois")}});
    DataSetSource source(set);
    for (const bool middleShown : {true, false}) {
        Report report;
        smallPage(report);
        report.summary().setHeight(30);
        report.summary().setMayGrow(true);
        // Pointers to earlier lists are kept while more are added, which relies on the band not
        // moving its elements when it gains new ones.
        SubReport *previous = nullptr;
        SubReport *middle = nullptr;
        for (int i = 0; i < 3; ++i) {
            SubReport &list = report.summary().addSubReport(QRectF(0, 2 + i * 6, 50, 4));
            list.report().setDataSource(&source);
            list.report().title().setHeight(4);
            list.report().title().addLabel(QStringLiteral("Legenda %1").arg(i), QRectF(0, 0, 40, 4));
            list.report().detail().setHeight(3);
            list.report().detail().addDataText(QStringLiteral("DESCRICAO"), QRectF(2, 0, 40, 3));
            // From the second list on, each stands 2 mm below the real bottom of the one before,
            // so its designed y stops mattering once the lists grow.
            if (previous)
                list.placeBelow(*previous, 2);
            if (i == 1)
                middle = &list;
            previous = &list;
        }
        // Visibility is changed after the chain is complete: the last list still refers to the
        // hidden one and must close up through it.
        middle->setVisible(middleShown);
        middle->setGivesBackSpace(true);
        report.summary().addLabel(QStringLiteral("Assinatura"), QRectF(0, 26, 40, 4)).setAnchoredToBottom(true);

        const PageModel model = layoutReport(report);
        const Page &page = model.pages.first();
        // Each list: title 4 + two rows of 3 = 10 mm.
        const double last = middleShown ? 15 + 2 + 10 + 2 + 10 + 2 : 15 + 2 + 10 + 2;
        // Shown, the last list starts at 15 + 2 + 10 + 2 + 10 + 2 = 41. Hidden, the middle list
        // takes its 10 mm and one of the gaps with it, which gives 29.
        QCOMPARE(findText(page, QStringLiteral("Legenda 2"))->rect.y(), last);
        QCOMPARE(findText(page, QStringLiteral("Legenda 1")) != nullptr, middleShown);
        // The signature keeps its distance to the band's bottom, which grew with the lists.
        const double listBottom = last + 10;
        // The design leaves 30 - 18 = 12 mm between the last list and the band's bottom, and that
        // distance is kept. With all lists shown the bottom is 41 + 10 + 12 = 63, with the middle
        // one hidden 29 + 10 + 12 = 51.
        const double bandBottom = std::max(15.0 + 30, listBottom + (30 - (2 + 2 * 6 + 4)));
        QCOMPARE(findText(page, QStringLiteral("Assinatura"))->rect.y(), bandBottom - 4);
    }
}

void tst_Layout::keepTogetherSubReportMovesToNextPage()
{
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 8; ++i)
        rows.append({QStringLiteral("linha %1").arg(i)});
    data::DataSet set = table({QStringLiteral("DESCRICAO")}, rows);
    DataSetSource source(set);
    for (const bool keep : {true, false}) {
        Report report;
        smallPage(report);
        // The title takes 50 of the body's 75 mm, so the list of eight 5 mm rows fits a fresh page
        // but not the rest of this one.
        report.title().setHeight(50);
        report.title().addLabel(QStringLiteral("topo"), QRectF(0, 0, 20, 5));
        report.summary().setHeight(5);
        report.summary().setMayGrow(true);
        SubReport &list = report.summary().addSubReport(QRectF(0, 0, 50, 5));
        list.setKeepsTogether(keep);
        list.report().setDataSource(&source);
        list.report().detail().setHeight(5);
        list.report().detail().addDataText(QStringLiteral("DESCRICAO"), QRectF(0, 0, 40, 5));

        const PageModel model = layoutReport(report);
        // 25 mm left under the title; the list needs 40.
        QCOMPARE(model.pages.size(), 2);
        const TextRun *first = findText(model.pages.at(keep ? 1 : 0), QStringLiteral("linha 0"));
        QVERIFY2(first, qPrintable(describe(model).join(u'|')));
        // Kept together, the list starts at the body's top on page 2; otherwise it starts right
        // under the title, at 15 + 50, and runs over.
        QCOMPARE(first->rect.y(), keep ? 15.0 : 65.0);
    }
}

void tst_Layout::keptTogetherBlockNeverLeavesAnEmptyPage_data()
{
    QTest::addColumn<bool>("newPage");
    QTest::addColumn<bool>("keptAsGroup");
    QTest::addColumn<double>("before");
    QTest::addColumn<int>("rows");
    // The body holds 75 mm; the block sits 3 mm below the top of its band, so
    // blocks of 72.5 and 75 mm fit a fresh page only without that offset.
    for (const bool newPage : {false, true}) {
        for (const bool keptAsGroup : {false, true}) {
            // Steps of 5 are exact in a double, so the loop does reach 75, where the block before
            // fills the body completely and leaves no room at all.
            for (double before = 10; before <= 75; before += 5) {
                // With rows of 2.5 mm and the 3 mm offset, 28 rows need 73 mm and fit, while 29
                // need 75.5 and do not. From 31 rows on, the block is too high for a page even
                // without the offset.
                for (int rows = 26; rows <= 31; ++rows) {
                    QTest::addRow("%s, %s, %g mm before, %d rows", newPage ? "new page" : "same page",
                                  keptAsGroup ? "group" : "sub-report", before, rows)
                        << newPage << keptAsGroup << before << rows;
                }
            }
        }
    }
}

// A block of rows kept together (a sub-report, or one group of a sub-report's rows)
// placed a little below the top of a summary band, after a block of a swept height:
// no page may hold nothing between its header and footer, every row prints once, a
// summary on a new page starts after the block before it, and a block that fits a
// fresh page from its place in the band stays on one page.
void tst_Layout::keptTogetherBlockNeverLeavesAnEmptyPage()
{
    QFETCH(bool, newPage);
    QFETCH(bool, keptAsGroup);
    QFETCH(double, before);
    QFETCH(int, rows);
    constexpr double kOffset = 3, kRow = 2.5, kBody = 75;

    QVector<QVector<QVariant>> data;
    // All rows carry the same group value, so keeping the group together means keeping the whole
    // block.
    for (int i = 0; i < rows; ++i)
        data.append({1, QStringLiteral("linha %1").arg(i)});
    data::DataSet set = table({QStringLiteral("G"), QStringLiteral("DESCRICAO")}, data);
    DataSetSource source(set);
    Report report;
    smallPage(report);
    report.detail().setHeight(before);
    report.detail().addLabel(QStringLiteral("antes"), QRectF(0, 0, 20, 5));
    // Designed just high enough for the offset and one row; the band grows with the rest of the
    // block.
    report.summary().setHeight(kOffset + kRow);
    report.summary().setMayGrow(true);
    report.summary().setStartsNewPage(newPage);
    SubReport &block = report.summary().addSubReport(QRectF(0, kOffset, 90, kRow));
    block.report().setDataSource(&source);
    block.report().detail().setHeight(kRow);
    block.report().detail().addDataText(QStringLiteral("DESCRICAO"), QRectF(0, 0, 40, kRow));
    // Two routes to the same demand: the group rule inside the child report, or the rule on the
    // sub-report as a whole. The checks below are the same for both.
    if (keptAsGroup)
        block.report().addGroup(QStringLiteral("G")).setKeepsTogether(true);
    else
        block.setKeepsTogether(true);

    const PageModel model = layoutReport(report);
    const QString pages = describe(model).join(u'|');
    // Maps each body text to its page. The texts are unique by construction, so finding one
    // already in the map means it was printed twice.
    QMap<QString, int> pageOf;
    for (qsizetype p = 0; p < model.pages.size(); ++p) {
        const Page &page = model.pages.at(p);
        // With the header's caption and the page number removed, whatever is left was printed by
        // the body, and an empty list means a page with nothing on it.
        QStringList body = textsOf(page);
        body.removeAll(QStringLiteral("Cabeçalho"));
        body.removeAll(QStringLiteral("Página %1 de %2").arg(p + 1).arg(model.pages.size()));
        QVERIFY2(!body.isEmpty(), qPrintable(QStringLiteral("page %1 is empty: %2").arg(p + 1).arg(pages)));
        for (const QString &text : body) {
            QVERIFY2(!pageOf.contains(text), qPrintable(text + QStringLiteral(" twice: ") + pages));
            pageOf.insert(text, int(p));
        }
    }
    // All the rows plus the "antes" label. Together with the duplicate check this shows that
    // nothing was lost.
    QCOMPARE(pageOf.size(), rows + 1);
    const int first = pageOf.value(QStringLiteral("linha 0"));
    const int last = pageOf.value(QStringLiteral("linha %1").arg(rows - 1));
    if (newPage)
        QVERIFY2(first > pageOf.value(QStringLiteral("antes")), qPrintable(pages));
    // The offset counts, because the block stays 3 mm below the band's top on a fresh page too.
    // Longer blocks may break anywhere, so nothing is asked about them here.
    if (kOffset + rows * kRow <= kBody)
        QVERIFY2(first == last, qPrintable(pages));
}

void tst_Layout::subReportInPageHeaderStaysOnItsPage()
{
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 50; ++i) // more than two columns of the page hold
        rows.append({QStringLiteral("item %1").arg(i)});
    data::DataSet set = table({QStringLiteral("DESCRICAO")}, rows);
    DataSetSource source(set);
    Report report;
    smallPage(report);
    // The list has to grow inside the header: a header that broke onto a new page would bring up
    // another header there.
    report.pageHeader().setMayGrow(true);
    SubReport &list = report.pageHeader().addSubReport(QRectF(0, 5, 50, 5));
    list.report().setDataSource(&source);
    list.report().setColumns(2, 25);
    list.report().detail().setHeight(5);
    list.report().detail().addDataText(QStringLiteral("DESCRICAO"), QRectF(0, 0, 20, 5));

    const PageModel model = layoutReport(report);
    QCOMPARE(model.pages.size(), 1);
    // Even the whole 100 mm page has room for just 40 rows in two columns, so this requires the
    // surplus to be placed on the same page instead of being dropped.
    QCOMPARE(runsStartingWith(model.pages.first(), QStringLiteral("item ")).size(), 50);
}

void tst_Layout::calcsCountPerGroupAndSumOverall()
{
    // The second row has no PESO, so counting PESO in group 1 gives 1, while the sum of TOTAL
    // still takes both rows: 1200 + 300 = 1500.
    data::DataSet set = table({QStringLiteral("CAMARA"), QStringLiteral("TOTAL"), QStringLiteral("PESO")},
                              {{1, 1200, 1.5}, {1, 300, QVariant()}, {2, 5, 2.25}});
    DataSetSource source(set);
    Report report;
    smallPage(report);
    report.setDataSource(&source);
    Group &group = report.addGroup(QStringLiteral("CAMARA"));
    group.footer().setHeight(5);
    group.footer().addCalc(TextElement::Calc::Count, QStringLiteral("PESO"), QRectF(0, 0, 20, 5), &group)
        .setDisplayFormat(QStringLiteral("'n='0"));
    group.footer().addCalc(TextElement::Calc::Sum, QStringLiteral("TOTAL"), QRectF(20, 0, 20, 5), &group)
        .setDisplayFormat(QStringLiteral("'g='#,0"));
    report.summary().setHeight(5);
    // Without a group the calculation runs over the whole report: 1200 + 300 + 5 = 1505, and 1.5 +
    // 2.25 = 3.75 for the weights.
    report.summary().addCalc(TextElement::Calc::Sum, QStringLiteral("TOTAL"), QRectF(0, 0, 20, 5));
    report.summary().addCalc(TextElement::Calc::Sum, QStringLiteral("PESO"), QRectF(20, 0, 20, 5));
    report.summary().addCalc(TextElement::Calc::Count, QStringLiteral("TOTAL"), QRectF(40, 0, 20, 5));

    const PageModel model = layoutReport(report);
    const QStringList texts = textsOf(model.pages.first());
    // Null values are not counted; a sum of whole numbers stays whole.
    QCOMPARE(texts.mid(1), (QStringList{QStringLiteral("n=1"), QStringLiteral("g=1,500"), QStringLiteral("n=1"),
                                        QStringLiteral("g=5"), QStringLiteral("1505"), QStringLiteral("3.75"),
                                        QStringLiteral("3"), QStringLiteral("Página 1 de 1")}));
}

void tst_Layout::displayFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("expected");
    const QDateTime closing(QDate(2024, 3, 5), QTime(7, 9, 4));
    QTest::newRow("date-time with minutes") << QVariant(closing) << QStringLiteral("dd/mm/yyyy hh:nn") << false
                                            << QStringLiteral("05/03/2024 07:09");
    // After the hours, mm stands for minutes, although the m before it in the same format is the
    // month.
    QTest::newRow("mm after hh is minutes") << QVariant(closing) << QStringLiteral("d/m/yy h:mm") << false
                                            << QStringLiteral("5/3/24 7:09");
    // A null value of a date type, not an invalid variant: it must print as nothing instead of as
    // some default date.
    QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDateTime)) << QStringLiteral("dd/mm/yyyy hh:nn")
                               << false << QString();
    // Without a format, a time of exactly midnight is left out, while the next row shows the
    // seconds for any other time.
    QTest::newRow("default date at midnight") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))) << QString()
                                              << false << QStringLiteral("29/02/2024");
    QTest::newRow("default date-time") << QVariant(closing) << QString() << false
                                       << QStringLiteral("05/03/2024 07:09:04");
    QTest::newRow("grouped thousands") << QVariant(1234567) << QStringLiteral("#,0;-#,0") << false
                                       << QStringLiteral("1,234,567");
    // The negative section brings its own minus, so the number is formatted without a sign;
    // otherwise two would appear.
    QTest::newRow("negative section") << QVariant(-1234.4) << QStringLiteral("#,0;-#,0") << false
                                      << QStringLiteral("-1,234");
    QTest::newRow("zero kept") << QVariant(0) << QStringLiteral("#,0;-#,0") << false << QStringLiteral("0");
    QTest::newRow("zero blank") << QVariant(0) << QStringLiteral("#,0;-#,0") << true << QString();
    QTest::newRow("zero blank, no format") << QVariant(0.0) << QString() << true << QString();
    // The double nearest to 2.005 lies slightly below it, so rounding to two decimals gives 2.00
    // and not 2.01.
    QTest::newRow("decimals rounded") << QVariant(2.005) << QStringLiteral("0.00") << false << QStringLiteral("2.00");
    QTest::newRow("optional decimals") << QVariant(2.5) << QStringLiteral("0.##") << false << QStringLiteral("2.5");
    QTest::newRow("zero section") << QVariant(0) << QStringLiteral("0;-0;'nada'") << false << QStringLiteral("nada");
    // With a single section the minus is put in front of the formatted digits, outside the three
    // places of the format.
    QTest::newRow("minus without its section") << QVariant(-7) << QStringLiteral("000") << false
                                               << QStringLiteral("-007");
    QTest::newRow("whole number default") << QVariant(qint64(1234567)) << QString() << false
                                          << QStringLiteral("1234567");
    // Text passes through unchanged, spaces included; neither the number format nor the
    // blank-when-zero flag applies to it.
    QTest::newRow("text as it stands") << QVariant(QStringLiteral("  texto ")) << QStringLiteral("#,0") << true
                                       << QStringLiteral("  texto ");
}

void tst_Layout::displayFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::text(value, format, blankWhenZero), expected);
}

void tst_Layout::sameInputSamePages()
{
    QVector<QVector<QVariant>> rows = chamberRows(1, 30, 30) + chamberRows(2, 3, 3);
    // The same fixture is laid out twice, so whatever the first run leaves behind, such as the
    // position in the data, the detail filter, the label's colour or the page count, must not show
    // in the second.
    ChamberReport fixture({{1, QStringLiteral("Câmara 1")}, {2, QStringLiteral("Câmara 2")}}, rows);
    const QStringList first = describe(layoutReport(fixture.report));
    const QStringList second = describe(layoutReport(fixture.report));
    QCOMPARE(second, first);
}

void tst_Layout::unknownFieldStopsLayout()
{
    data::DataSet set = table({QStringLiteral("N")}, {{1}});
    DataSetSource source(set);
    Report report;
    smallPage(report);
    report.setDataSource(&source);
    report.detail().setHeight(5);
    report.detail().addDataText(QStringLiteral("NAO_EXISTE"), QRectF(0, 0, 20, 5));
    // The layout must fail with an error that names the field rather than print an empty text.
    // QFAIL returns from the test, so it is reached only when nothing was thrown.
    try {
        layoutReport(report);
        QFAIL("a missing field went unnoticed");
    } catch (const base::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("NAO_EXISTE")), qPrintable(e.message()));
    }
}

void tst_Layout::pdfEndToEnd()
{
    QVector<QVector<QVariant>> rows = chamberRows(1, 30, 30) + chamberRows(2, 3, 3);
    ChamberReport fixture({{1, QStringLiteral("Câmara 1")}, {2, QStringLiteral("Câmara 2")}}, rows);
    fixture.report.setDocumentTitle(QStringLiteral("Mapa"));
    // The directory and the file in it are removed when this object goes out of scope, so it must
    // live until the pages have been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mapa.pdf"));
    writePdf(layoutReport(fixture.report), path);

    const QStringList pages = pdftools::pageTexts(path);
    // Chamber 1 takes two pages and chamber 2 one, the same as in the page model.
    QCOMPARE(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(pages.at(p).contains(QStringLiteral("Página %1 de 3").arg(p + 1)), qPrintable(pages.at(p)));
        QVERIFY2(pages.at(p).contains(QStringLiteral("Cabeçalho")), qPrintable(pages.at(p)));
    }
    QVERIFY(pages.at(1).contains(QStringLiteral("Câmara 1")));
    QVERIFY(pages.at(2).contains(QStringLiteral("Câmara 2")));
    // The first row of chamber 2, on the last page: the filter had moved on to the new chamber
    // before its rows were printed.
    QVERIFY(pages.at(2).contains(QStringLiteral("S201")));
    QVERIFY(pages.at(2).contains(QStringLiteral("FIM")));
}

// Generates the program's main function. The moc output has to be included after it because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
