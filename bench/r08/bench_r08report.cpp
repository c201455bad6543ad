// The R08 report from a SQLite file to a PDF on demo plant days of growing size,
// split into the command's statements, the layout of the pages and the PDF painting.
// Each size runs in a process of its own, so that its peak memory is its own: the
// parent writes the demo database, the child measures. Times are the median of three
// runs after a first one, wall-clock and processor time; "primeira vez" is the first
// run of the whole chain in a fresh process, as a user's command runs it.
//
//   bench_r08report [ANIMAIS...]        default: 1000 2000 4000 8000
#include "Medicao.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "reporting/Painters.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Report.h"
#include "schema/demo/DemoDatabase.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using medicao::cpuMs;
using medicao::picoDeMemoriaKb;

const QDate kDia(2024, 3, 5);

struct Tempo
{
    double parede = 0, cpu = 0;
};

template<typename F>
Tempo umaVez(F &&f)
{
    QElapsedTimer relogio;
    const double c0 = cpuMs();
    relogio.start();
    f();
    return {relogio.nsecsElapsed() / 1e6, cpuMs() - c0};
}

template<typename F>
Tempo mediana(F &&f, int vezes = 3)
{
    std::vector<double> parede, cpu;
    for (int i = 0; i < vezes; ++i) {
        const Tempo t = umaVez(f);
        parede.push_back(t.parede);
        cpu.push_back(t.cpu);
    }
    std::sort(parede.begin(), parede.end());
    std::sort(cpu.begin(), cpu.end());
    return {parede[parede.size() / 2], cpu[cpu.size() / 2]};
}

QString coluna(const Tempo &t)
{
    return QStringLiteral("%1 ms (cpu %2)").arg(t.parede, 7, 'f', 1).arg(t.cpu, 7, 'f', 1);
}

// The child: one plant file, measured from the connection to the PDF.
int mede(const QString &banco, int animais, QTextStream &out)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));
    session::TGlobal_Library library;
    session::setGlobal_Library(&library);
    data::Connection &conexao = *library.DBXConnection;
    conexao.setDatabase(banco);
    conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));

    r08::R08Command comando(conexao);
    r08::R08Report relatorio(comando.dados(), comando.campos(),
                             [&conexao] { return session::LogotipoEmpresa(conexao); });
    r08::R08Parametros p;
    reporting::PageModel paginas;
    auto consultas = [&] {
        conexao.open();
        p.idLinhaProducao = comando.abreLinhasProducao();
        p.dataAbate = kDia;
        if (comando.executa(p) != r08::R08Command::Resultado::ComDados)
            throw base::Error(QStringLiteral("a planta de demonstração não tem mapeamento no dia"));
    };
    auto leiaute = [&] { paginas = relatorio.gera(p); };
    auto pintura = [&] { reporting::writePdf(paginas, pdf); };

    int metades = 0;
    const Tempo primeira = umaVez([&] {
        consultas();
        metades = comando.dados().cds_classificado.recordCount();
        leiaute();
        pintura();
    });
    const Tempo tConsultas = mediana(consultas);
    const Tempo tLeiaute = mediana(leiaute);
    const Tempo tPintura = mediana(pintura);
    const Tempo tTotal = mediana([&] {
        consultas();
        leiaute();
        pintura();
    });
    out << QStringLiteral("%1 animais: %2 câmaras, %3 meias-carcaças, %4 páginas, PDF de %5 KB\n")
               .arg(animais)
               .arg(comando.dados().cds_Relatorio.recordCount())
               .arg(metades)
               .arg(paginas.pages.size())
               .arg(QFile(pdf).size() / 1024);
    out << QStringLiteral("  consultas     %1\n").arg(coluna(tConsultas));
    out << QStringLiteral("  leiaute       %1\n").arg(coluna(tLeiaute));
    out << QStringLiteral("  pintura PDF   %1\n").arg(coluna(tPintura));
    out << QStringLiteral("  total         %1\n").arg(coluna(tTotal));
    out << QStringLiteral("  primeira vez  %1\n").arg(coluna(primeira));
    out << QStringLiteral("  pico de memória do processo: %1 MB\n").arg(picoDeMemoriaKb() / 1024.0, 0, 'f', 1);
    session::setGlobal_Library(nullptr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    medicao::preparaProcesso();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList argumentos = app.arguments().mid(1);
    try {
        if (argumentos.size() == 3 && argumentos.first() == QLatin1String("--planta"))
            return mede(argumentos.at(1), argumentos.at(2).toInt(), out);

        QList<int> tamanhos;
        for (const QString &a : argumentos)
            tamanhos << a.toInt();
        if (tamanhos.isEmpty())
            tamanhos = {1000, 2000, 4000, 8000};
        for (int animais : tamanhos) {
            QTemporaryDir dir;
            const QString banco = dir.filePath(QStringLiteral("plant.db"));
            medicao::escrevePlanta(banco, animais, kDia);
            QProcess filho;
            filho.setProcessChannelMode(QProcess::ForwardedChannels);
            filho.start(app.applicationFilePath(),
                        {QStringLiteral("--planta"), banco, QString::number(animais)});
            if (!filho.waitForFinished(-1) || filho.exitCode() != 0)
                return 1;
        }
    } catch (const base::Error &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
