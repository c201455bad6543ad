// Lays out and writes to PDF a report shaped like the chamber map: chambers on pages
// of their own, a header reprinted on every page, rows of five boxed cells in a
// sub-report. Prints the CPU time of layout and of PDF writing and the peak RSS.
//
//   bench_reporting [pages]      (default 150 pages, about 20,000 cells)

#include "data/DataSet.h"
#include "reportdata/DataSetSource.h"
#include "reporting/Layout.h"
#include "reporting/Painters.h"
#include "reporting/Report.h"
#include "reporting/ShapeElement.h"
#include "reporting/SubReport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace reporting;

namespace {

// User plus system time of the whole process, so work on other threads counts too. Only the
// difference between two calls is meaningful.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A high-water mark that never falls during the run. Linux reports ru_maxrss in kilobytes, which
// the division by 1024 in main relies on.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives an empty set whose fields have nothing but a name. The caller appends rows with values in
// the same order as the names, then calls finishLoad.
data::DataSet table(const QStringList &fields)
{
    QVector<data::FieldDef> defs;
    for (const QString &name : fields)
        defs.append(data::FieldDef{name});
    data::DataSet set;
    set.setFields(defs);
    return set;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform plugin while being constructed. A
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument, like zero or a negative
    // one, becomes 1 page.
    const int targetPages = argc > 1 ? std::max(1, atoi(argv[1])) : 150;

    // 28 rows of 5 cells fit a page below the headers; 15 pages per chamber.
    constexpr int rowsPerPage = 28;
    constexpr int pagesPerChamber = 15;
    const int chambers = std::max(1, targetPages / pagesPerChamber);
    // Whole divisions: 150 pages give 10 chambers of 420 rows, so 4,200 rows and 21,000 cells; 40
    // pages give 2 chambers of 560 rows, 20 pages each.
    const int rowsPerChamber = targetPages * rowsPerPage / chambers;

    data::DataSet master = table({QStringLiteral("ID_CAMARA"), QStringLiteral("CAMARA")});
    data::DataSet rows = table({QStringLiteral("ID_CAMARA"), QStringLiteral("LOTE"), QStringLiteral("SEQ"),
                                QStringLiteral("BANDA"), QStringLiteral("CLASSIFICACAO"), QStringLiteral("STATUS")});
    for (int c = 1; c <= chambers; ++c) {
        master.appendRow({c, QStringLiteral("Câmara %1").arg(c)});
        for (int i = 0; i < rowsPerChamber; ++i)
            rows.appendRow({c, i / 12 + 1, i + 1, i % 2 + 1, QStringLiteral("UE"), QStringLiteral("CHINA, CHILE")});
    }
    master.finishLoad();
    rows.finishLoad();
    DataSetSource masterSource(master), rowSource(rows);

    Report report;
    report.setOrientation(Report::Orientation::Landscape);
    report.setMargins(QMarginsF(6.35, 6.35, 6.35, 6.35));
    report.setDataSource(&masterSource);
    report.setDocumentTitle(QStringLiteral("Benchmark"));
    report.pageHeader().setHeight(20);
    report.pageHeader().addLabel(QStringLiteral("Mapeamento de Câmaras de Resfriamento"), QRectF(150, 5, 120, 6))
        .font().bold = true;
    // The sub-report has no link of its own to the chamber: this callback narrows rows to the
    // current master record before the page's rows are laid out. It holds references to master and
    // rows, so both must outlive the layout.
    report.pageHeader().setBeforePrint([&] {
        rows.setFiltered(false);
        rows.setFilter(QStringLiteral("ID_CAMARA = ") + master.value(QStringLiteral("ID_CAMARA")).toString());
        rows.setFiltered(true);
    });
    report.pageFooter().setHeight(8);
    report.pageFooter().addSystemVariable(TextElement::SystemVariable::PageNofM, QRectF(250, 1, 30, 4));
    Group &chamber = report.addGroup(QStringLiteral("ID_CAMARA"));
    // The row filter changes only in the page header, so two chambers must not share a page; the
    // second would list the first one's rows.
    chamber.setStartsNewPage(true);
    chamber.setReprintsHeader(true);
    chamber.header().setHeight(10);
    chamber.header().addShape(QRectF(0, 0, 284.3, 10));
    chamber.header().addDataText(QStringLiteral("CAMARA"), QRectF(3, 2, 80, 4)).font().bold = true;
    report.detail().setHeight(5);
    // The 5 mm band holds a sub-report of hundreds of rows, so it has to grow: 420 rows of 5.5 mm
    // need 2,310 mm.
    report.detail().setMayGrow(true);
    // From here on the name table means this report and hides the helper function above.
    Report &table = report.detail().addSubReport(QRectF(0, 0, 284.3, 5)).report();
    table.setDataSource(&rowSource);
    table.columnHeader().setHeight(5);
    // On landscape A4, 210 mm less margins (12.7), page header (20), footer (8), chamber header
    // (10) and column header (5) leaves 154.3 mm, and 28 rows take 154. Changing one of these
    // heights means revisiting rowsPerPage.
    table.detail().setHeight(5.5);
    const QStringList fields{QStringLiteral("LOTE"), QStringLiteral("SEQ"), QStringLiteral("BANDA"),
                             QStringLiteral("CLASSIFICACAO"), QStringLiteral("STATUS")};
    for (int i = 0; i < fields.size(); ++i) {
        // Each cell is 0.26 wider than the 50 step, so neighbouring borders overlap: the second
        // spans 50 to 100.26.
        const QRectF cell(i * 50, 0, 50.26, 5.5);
        table.columnHeader().addLabel(fields.at(i), cell);
        table.detail().addShape(cell);
        table.detail().addDataText(fields.at(i), cell.adjusted(1, 0.5, -1, 0)).setFont(FontSpec{QStringLiteral("Arial"), 7});
    }

    // Building the data and the report definition stays outside the measured time.
    const double start = cpuSeconds();
    const PageModel model = layoutReport(report);
    const double laidOut = cpuSeconds();
    QTemporaryDir dir;
    writePdf(model, dir.filePath(QStringLiteral("bench.pdf")));
    const double written = cpuSeconds();

    qsizetype cells = 0;
    for (const Page &page : model.pages)
        cells += page.boxes.size();
    std::printf("pages %lld, cells %lld\nlayout CPU %.3f s\nPDF CPU %.3f s\npeak RSS %.1f MB\n",
                static_cast<long long>(model.pages.size()), static_cast<long long>(cells), laidOut - start,
                written - laidOut, peakRssKb() / 1024.0);
    return 0;
}
