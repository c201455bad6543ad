// Time of the R08 report's data preparation on demo plant days of growing size:
// each statement on its own, the legend keys, then the whole command (filters,
// master, data sets, legend keys) as the report window runs it, on SQLite or, with
// a connection file, on a PostgreSQL server. Each figure is the median of three
// runs after a first one, as wall-clock time and as the process's processor time;
// the peak memory of the process comes last.
//
//   bench_r08data [--connection-file ARQUIVO] [ANIMAIS...]     default: 1000 2000 4000 8000
//
// The connection file holds the host's connection text of an existing PostgreSQL
// database; the demo plant of each size replaces whatever reference schema it holds.
#include "Medicao.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/ResumoDasMetades.h"
#include "schema/demo/DemoDatabase.h"
#include "session/ConnectionText.h"
#include "session/HostDatabase.h"
#include "session/TGlobal_Library.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using medicao::cpuMs;
using medicao::picoDeMemoriaKb;


// Median of a few runs: wall-clock time and the process's processor time (the
// second is what counts on a machine that other jobs keep busy).
struct Tempo
{
    double parede = 0, cpu = 0;
    QString texto() const
    {
        return QStringLiteral("%1 ms  (cpu %2 ms)").arg(parede, 8, 'f', 1).arg(cpu, 7, 'f', 1);
    }
};

template<typename F>
Tempo mede(F &&f, int vezes = 3)
{
    std::vector<double> parede, cpu;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer relogio;
        const double c0 = cpuMs();
        relogio.start();
        f();
        parede.push_back(relogio.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - c0);
    }
    std::sort(parede.begin(), parede.end());
    std::sort(cpu.begin(), cpu.end());
    return {parede[parede.size() / 2], cpu[cpu.size() / 2]};
}

// The connection text of a server database, or empty for a SQLite file of its own.
struct Servidor
{
    QString banco, usuario, senha;
};

void medePlanta(int animais, const Servidor &servidor, QTextStream &out)
{
    QTemporaryDir dir;
    schema::DemoPlantOptions opcoes;
    opcoes.animals = animais;
    opcoes.date = QDate(2024, 3, 5);
    opcoes.rolePassword = medicao::kSenha;

    session::TGlobal_Library library;
    data::Connection &conexao = *library.DBXConnection;
    schema::DemoPlantSummary resumo;
    if (servidor.banco.isEmpty()) {
        const QString caminho = dir.filePath(QStringLiteral("plant.db"));
        resumo = schema::createDemoDatabase(caminho, opcoes, false);
        conexao.setDatabase(caminho);
    } else {
        data::Connection escrita;
        escrita.setHostNames(session::hostNames());
        escrita.setDatabase(servidor.banco);
        escrita.setUserName(servidor.usuario);
        escrita.setPassword(servidor.senha);
        resumo = schema::createDemoDatabase(escrita, opcoes, true);
        conexao.setDatabase(servidor.banco);
        conexao.setUserName(servidor.usuario);
        conexao.setPassword(servidor.senha);
    }
    conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    conexao.open();

    r08::R08Command comando(conexao);
    r08::R08Parametros p;
    p.idLinhaProducao = comando.abreLinhasProducao();
    p.dataAbate = resumo.date;
    if (comando.executa(p) != r08::R08Command::Resultado::ComDados)
        throw base::Error(QStringLiteral("a planta de demonstração não tem mapeamento no dia"));

    r08::R08Dados &d = comando.dados();
    const Tempo total = mede([&] { comando.executa(p); });
    out << QStringLiteral("%1 animais (%2 câmaras, %3 meias-carcaças listadas)\n")
               .arg(animais)
               .arg(d.cds_Relatorio.recordCount())
               .arg(d.cds_classificado.recordCount());
    const std::pair<const char *, data::DataSet *> conjuntos[] = {
        {"Q_Relatorio", &d.cds_Relatorio},       {"Q_Classificado", &d.cds_classificado},
        {"Q_Lotes", &d.cds_lotes},               {"Q_Legenda", &d.cds_Legenda},
        {"Q_LegendaAnomallias", &d.cds_LegendaAnomalias}, {"Q_ConformePara", &d.cds_ConformePara},
    };
    const auto mostra = [&out](const QString &nome, const Tempo &t, int linhas) {
        out << QStringLiteral("  %1 %2  %3 linhas\n").arg(nome, -20).arg(t.texto()).arg(linhas);
    };
    for (const auto &[nome, ds] : conjuntos)
        mostra(QString::fromLatin1(nome), mede([ds] { ds->close(); ds->open(); }), ds->recordCount());
    // The summary has no query of its own: its statement, then the count from the
    // carcass list.
    mostra(QStringLiteral("Q_Resumo"), mede([&d] { d.Q_Resumo.open(); }), d.Q_Resumo.open().recordCount());
    const data::DataSet camaras = d.Q_Resumo.open();
    mostra(QStringLiteral("montaResumo"), mede([&] { r08::montaResumo(d.cds_classificado, camaras, d.cds_Resumo); }),
           d.cds_Resumo.recordCount());
    const Tempo legendas = mede([&d] { d.PreparaLegendas(); });
    out << QStringLiteral("  %1 %2\n").arg(QStringLiteral("PreparaLegendas"), -20).arg(legendas.texto());
    out << QStringLiteral("  %1 %2\n").arg(QStringLiteral("comando inteiro"), -20).arg(total.texto());
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("R08_ROLE_PASSWORD", medicao::kSenha.toUtf8());
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> tamanhos;
    Servidor servidor;
    const QStringList argumentos = app.arguments().mid(1);
    try {
        for (qsizetype i = 0; i < argumentos.size(); ++i) {
            if (argumentos[i] == QLatin1String("--connection-file") && i + 1 < argumentos.size()) {
                QFile arquivo(argumentos[++i]);
                if (!arquivo.open(QIODevice::ReadOnly))
                    throw base::Error(QStringLiteral("Não foi possível ler %1.").arg(arquivo.fileName()));
                const session::ConnectionText texto(QString::fromLocal8Bit(arquivo.readAll()));
                servidor.banco = session::ConnectionText::trimmed(texto.value(QStringLiteral("SERVER NAME")));
                servidor.usuario = session::ConnectionText::trimmed(texto.value(QStringLiteral("USER NAME")));
                servidor.senha = session::ConnectionText::trimmed(texto.value(QStringLiteral("PASSWORD")));
            } else {
                tamanhos << argumentos[i].toInt();
            }
        }
        if (tamanhos.isEmpty())
            tamanhos = {1000, 2000, 4000, 8000};
        out << (servidor.banco.isEmpty() ? QStringLiteral("SQLite\n") : QStringLiteral("PostgreSQL: %1\n").arg(servidor.banco));
        for (int n : tamanhos)
            medePlanta(n, servidor, out);
    } catch (const base::Error &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    out << QStringLiteral("pico de memória: %1 MB\n").arg(picoDeMemoriaKb() / 1024.0, 0, 'f', 1);
    return 0;
}
