// A working day with the R08 window open: many previews in a row in one window
// session (each one built, shown and closed), the chamber filter changing between
// them, on one connection, as a plant's user works. Prints the process's resident
// memory after the first commands and then every 50, and its growth from the first
// sample to the last: a session that keeps something per command grows with it.
//
//   bench_r08soak [--commands N] [--animals A]     defaults: 300 commands, 400 animals
#include "Medicao.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "forms/TCF_Preview7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reports/r08/MaskedDateEdit.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"
#include "schema/demo/DemoDatabase.h"
#include "session/TGlobal_Library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

namespace {

const QDate kDia(2024, 3, 5);

double residenteMb()
{
    return double(medicao::residenteKb()) / 1024.0;
}

// The ordinary chambers that hold halves of company 1 on the day.
QStringList camarasDoDia(data::Connection &conexao)
{
    data::Query q(conexao);
    q.setSql(QStringLiteral("SELECT DISTINCT c.codigo_camara FROM voran_pec.registro_abate r"
                            " JOIN voran_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"
                            " JOIN voran_mat.camara c ON c.id_camara = e.id_camara AND c.tipo_camara = 'C'"
                            " WHERE r.codigo_empresa = 1 ORDER BY 1"));
    data::DataSet ds = q.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(0).toString();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    medicao::preparaProcesso();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int comandos = 300, animais = 400;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--commands"))
            comandos = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--animals"))
            animais = args.at(i + 1).toInt();
    }
    try {
        QTemporaryDir dir;
        const QString banco = dir.filePath(QStringLiteral("plant.db"));
        medicao::escrevePlanta(banco, animais, kDia);

        session::TGlobal_Library library;
        session::setGlobal_Library(&library);
        data::Connection &conexao = *library.DBXConnection;
        conexao.setDatabase(banco);
        conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        conexao.open();
        const QStringList camaras = QStringList{QString()} + camarasDoDia(conexao);

        TF_PesquisaGlobal7Report pesquisa(conexao);
        TF_RMapeamentoCamaraResfriamentoV6 janela(nullptr, conexao, pesquisa);
        janela.show();
        janela.cxDateEditDataAbate->setDate(kDia);

        // The user looks at each preview and closes it; a message box instead ends the run.
        int previas = 0;
        QString mensagem;
        QTimer fecha;
        QObject::connect(&fecha, &QTimer::timeout, [&] {
            TCF_Preview7 *previa = TCF_Preview7::current();
            if (previa && previa->isVisible()) {
                ++previas;
                previa->close();
            } else if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                mensagem = caixa->text();
                caixa->close();
            }
        });
        fecha.start(1);

        out << QStringLiteral("%1 previsualizações seguidas numa sessão da janela R08, %2 animais (SQLite)\n")
                   .arg(comandos)
                   .arg(animais);
        QElapsedTimer relogio;
        relogio.start();
        double primeira = 0, ultima = 0;
        // Growth is measured once the caches have filled (from the 20th command), or
        // from the first in a shorter run.
        const int base = comandos >= 20 ? 20 : 1;
        for (int i = 1; i <= comandos; ++i) {
            janela.edtCamara->setPlainText(camaras.at(i % camaras.size()));
            janela.B_Visualiza->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (previas != i)
                throw base::Error(QStringLiteral("o comando %1 não mostrou a prévia: %2").arg(i).arg(mensagem));
            if (i == base || i % 50 == 0 || i == comandos) {
                ultima = residenteMb();
                if (i == base)
                    primeira = ultima;
                out << QStringLiteral("  após %1 comandos: %2 MB residentes\n").arg(i, 4).arg(ultima, 0, 'f', 1);
                out.flush();
            }
        }
        out << QStringLiteral("  crescimento do comando %1 ao %2: %3 MB; %4 ms por comando\n")
                   .arg(base)
                   .arg(comandos)
                   .arg(ultima - primeira, 0, 'f', 1)
                   .arg(double(relogio.elapsed()) / comandos, 0, 'f', 0);
        session::setGlobal_Library(nullptr);
    } catch (const base::Error &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
