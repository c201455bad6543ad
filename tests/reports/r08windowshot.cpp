// r08windowshot DATABASE PNG DATE: draws the R08 window, as the module shows it for
// company 1 of a plant database, into a picture for the README
// (scripts/r08-window-screenshot.sh). Not a test; the demo database's role password
// comes from the environment as for every connect.
#include "data/Connection.h"
#include "data/Error.h"
#include "database/TGlobal_Library.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reports/r08/LookupComboBox.h"
#include "reports/r08/MaskedDateEdit.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("uso: r08windowshot BANCO PNG DD/MM/AAAA\n", stderr);
        return 2;
    }
    try {
        database::TGlobal_Library library;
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
        window.cxDateEditDataAbate->setDate(QDate::fromString(QString::fromLocal8Bit(argv[3]), "dd/MM/yyyy"));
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
    } catch (const data::Error &e) {
        std::fprintf(stderr, "r08windowshot: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
