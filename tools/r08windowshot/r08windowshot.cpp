// r08windowshot DATABASE PNG DATE [LOOKUP-PNG]: draws the R08 window, as the module
// shows it for company 1 of a plant database, into a picture for the README, and
// with LOOKUP-PNG also its destination lookup with two rows ticked
// (scripts/r08-window-screenshot.sh). Not a test; the demo database's role password
// comes from the environment as for every connect.
#include "base/Error.h"
#include "data/Connection.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reports/r08/LookupComboBox.h"
#include "reports/r08/MaskedDateEdit.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"
#include "session/TGlobal_Library.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cstdio>

namespace {

// Draws the lookup dialog once it waits for the user: two rows ticked with the space
// bar, the highlight on the second one; then cancels it.
bool drawLookup(TF_RMapeamentoCamaraResfriamentoV6 &window, TF_PesquisaGlobal7Report &pesquisa, const QString &png)
{
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &pesquisa || !pesquisa.isActiveWindow())
            return;
        poll.stop();
        auto *grid = pesquisa.findChild<QTableView *>();
        for (const int row : {0, 2}) {
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(row, 0));
            QTest::keyClick(grid, Qt::Key_Space);
        }
        QApplication::processEvents();
        saved = pesquisa.grab().save(png);
        pesquisa.reject();
    });
    poll.start(20);
    window.b_pesquisaDestino->click();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fputs("uso: r08windowshot BANCO PNG DD/MM/AAAA [PNG-PESQUISA]\n", stderr);
        return 2;
    }
    try {
        session::TGlobal_Library library;
        data::Connection &connection = *library.DBXConnection;
        connection.setDatabase(QString::fromLocal8Bit(argv[1]));
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        connection.open();
        TF_PesquisaGlobal7Report pesquisa(connection);
        TF_RMapeamentoCamaraResfriamentoV6 window(nullptr, connection, pesquisa);
        window.show();
        // The boxes' leave rules run only once the window has the focus.
        window.activateWindow();
        for (int i = 0; i < 200 && !window.isActiveWindow(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);

        // A user who has narrowed the report to two destinations.
        window.cxDateEditDataAbate->setText(QString::fromLocal8Bit(argv[3]));
        window.edtDestinos->setFocus();
        window.edtDestinos->setPlainText(QStringLiteral("UE\nLG"));
        window.edtLote->setFocus();
        window.edtCamara->setFocus();
        window.DBLookupComboBoxLinha->setFocus();
        QApplication::processEvents();
        if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "r08windowshot: não foi possível gravar %s\n", argv[2]);
            return 1;
        }
        if (argc == 5 && !drawLookup(window, pesquisa, QString::fromLocal8Bit(argv[4]))) {
            std::fprintf(stderr, "r08windowshot: não foi possível gravar %s\n", argv[4]);
            return 1;
        }
    } catch (const base::Error &e) {
        std::fprintf(stderr, "r08windowshot: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
