// Opens the multi-select lookup over a statement of many rows (a SQLite file) and
// searches in it. Prints the wall time of each step, best and worst of the runs:
//   open    from Open() until the dialog waits for the user (its statement runs
//           three times: columns, then the search of the showing)
//   paint   the first painting of the grid
//   search  a search typed by the user (the statement runs twice), 1/10 of rows
//   all     a search that keeps every row
//   tick    "Selecionar Todos" over every row
//
//   bench_lookup [rows] [runs]      (default 10000 rows, 5 runs)

#include "data/Connection.h"
#include "lookup/TF_PesquisaGlobal7Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace {

void createDatabase(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const QByteArray sql = QByteArrayLiteral(
        "CREATE TABLE camara (codigo INTEGER, descricao VARCHAR(60), grupo VARCHAR(20), ativo INTEGER);"
        "INSERT INTO camara WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
        + QByteArray::number(rows)
        + QByteArrayLiteral(") SELECT i, 'Câmara de resfriamento ' || i, 'Grupo ' || (i % 12), "
                            "CASE WHEN i % 9 = 0 THEN 0 ELSE 1 END FROM n;");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("fixture: %s", error);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    createDatabase(path, rows);
    data::Connection connection;
    connection.setDatabase(path);
    TF_PesquisaGlobal7Report dialog(connection);
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("cxGrid1"));
    auto *word = dialog.findChild<QLineEdit *>(QStringLiteral("Word_Search"));
    auto *search = dialog.findChild<QToolButton *>(QStringLiteral("B_Localiza"));
    auto *selectAll = dialog.findChild<QToolButton *>(QStringLiteral("b_SelecionarTodos"));
    auto *inactive = dialog.findChild<QWidget *>(QStringLiteral("chkInativos"));

    std::map<QString, std::vector<double>> times;
    const QStringList steps{QStringLiteral("open"), QStringLiteral("paint"), QStringLiteral("search"),
                            QStringLiteral("all"), QStringLiteral("tick")};
    for (int run = 0; run < runs; ++run) {
        word->clear();
        dialog.parametrosPesquisa.Sql = QStringLiteral(
            "select 0 SEL, c.codigo Codigo, c.descricao Descricao, c.grupo Grupo, c.ativo from camara c order by c.codigo");
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
        QElapsedTimer clock;
        int shownRows = 0, foundRows = 0, allRows = 0;
        QTimer::singleShot(0, &dialog, [&] {
            times[QStringLiteral("open")].push_back(clock.nsecsElapsed() / 1e6);
            shownRows = grid->model()->rowCount();
            clock.restart();
            grid->grab();
            times[QStringLiteral("paint")].push_back(clock.nsecsElapsed() / 1e6);

            word->setText(QStringLiteral("resfriamento 1"));
            clock.restart();
            search->click();
            times[QStringLiteral("search")].push_back(clock.nsecsElapsed() / 1e6);
            foundRows = grid->model()->rowCount();

            word->clear();
            clock.restart();
            QTest::mouseClick(inactive, Qt::LeftButton);
            times[QStringLiteral("all")].push_back(clock.nsecsElapsed() / 1e6);
            allRows = grid->model()->rowCount();

            clock.restart();
            selectAll->click();
            times[QStringLiteral("tick")].push_back(clock.nsecsElapsed() / 1e6);
            dialog.reject();
        });
        clock.start();
        dialog.Open();
        if (run == 0)
            std::printf("%d rows: %d shown when open, %d found by the search, %d with inactive rows\n", rows,
                        shownRows, foundRows, allRows);
    }
    std::printf("%-8s %10s %10s   (milliseconds over %d runs)\n", "step", "best", "worst", runs);
    for (const QString &step : steps) {
        const auto &t = times[step];
        std::printf("%-8s %10.1f %10.1f\n", qPrintable(step), *std::min_element(t.begin(), t.end()),
                    *std::max_element(t.begin(), t.end()));
    }
    return 0;
}
