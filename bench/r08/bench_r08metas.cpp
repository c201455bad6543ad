// The figures the R08 report is held to, on the demo plant's day of 4,000 animals
// (seed 1), printed as a table beside their targets:
//   - the `r08 report` command end to end, SQLite file to PDF, as a process of its
//     own (and at 8,000 animals, for the ratio of the two), with its peak memory;
//   - the floor of the job: the same command writing the carcass list as CSV (the
//     same statements, every row written, no layout), run in turn with the PDF one,
//     and their ratio pair by pair;
//   - the command's peak memory at 20,000 animals, which should not grow with the day;
//   - inside one process: the statements of one command, PreparaLegendas alone,
//     and the layout and PDF painting of the pages.
// With --connection-file the same plant day goes into that PostgreSQL database
// (whatever reference schema it holds is replaced) and into a SQLite file, at 4,000
// and at 8,000 animals, and the command runs on the two in turn: the table shows the
// server's time against the file's (pair by pair), the floor on each engine, each
// engine's growth from 4,000 to 8,000 animals, each engine's peak memory at 4,000 and
// 20,000 animals, and PreparaLegendas and the statements of a command on the server.
//
//   bench_r08metas [--connection-file ARQUIVO] [--vezes N]        N: 5 by default
//
// Each figure is the median of N runs after a first one, as wall-clock time and as
// processor time (user + system; on a machine other jobs keep busy, the wall clock
// waits for the processor and the processor time is the figure that repeats).
#include "Medicao.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "reporting/Painters.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Report.h"
#include "schema/demo/DemoDatabase.h"
#include "session/ConnectionText.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QDate kDia(2024, 3, 5);
const QString kDiaTexto = QStringLiteral("05/03/2024");

struct Tempo
{
    double parede = 0, cpu = 0;
};

struct Medida
{
    Tempo mediana;
    double picoMb = 0; // of a program run, the highest of its runs
};

Tempo medianaDe(std::vector<Tempo> tempos)
{
    std::vector<double> parede, cpu;
    for (const Tempo &t : tempos) {
        parede.push_back(t.parede);
        cpu.push_back(t.cpu);
    }
    std::sort(parede.begin(), parede.end());
    std::sort(cpu.begin(), cpu.end());
    return {parede[parede.size() / 2], cpu[cpu.size() / 2]};
}

// Runs f once untimed, then `vezes` times timed, in this process.
Tempo mede(int vezes, const std::function<void()> &f)
{
    f();
    std::vector<Tempo> tempos;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer relogio;
        const double c0 = medicao::cpuMs();
        relogio.start();
        f();
        tempos.push_back({relogio.nsecsElapsed() / 1e6, medicao::cpuMs() - c0});
    }
    return medianaDe(tempos);
}

// One run of the r08 program: wall-clock time, its processor time and peak memory.
struct Execucao
{
    Tempo tempo;
    double picoMb = 0;
};

Execucao executaPrograma(const QStringList &argumentos)
{
    std::vector<QByteArray> textos{QByteArray(R08_PROGRAMA)};
    for (const QString &a : argumentos)
        textos.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    QElapsedTimer relogio;
    relogio.start();
    const pid_t filho = fork();
    if (filho < 0)
        throw base::Error(QStringLiteral("fork falhou"));
    if (filho == 0) {
        // Quiet child: the report's own messages would mix with the table.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage uso{};
    wait4(filho, &status, 0, &uso);
    const double parede = relogio.nsecsElapsed() / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw base::Error(QStringLiteral("r08 %1 terminou com o código %2")
                              .arg(argumentos.join(QLatin1Char(' ')))
                              .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {{parede, ms(uso.ru_utime) + ms(uso.ru_stime)}, uso.ru_maxrss / 1024.0};
}

Medida medePrograma(int vezes, const QStringList &argumentos)
{
    executaPrograma(argumentos);
    std::vector<Tempo> tempos;
    double pico = 0;
    for (int i = 0; i < vezes; ++i) {
        const Execucao e = executaPrograma(argumentos);
        tempos.push_back(e.tempo);
        pico = std::max(pico, e.picoMb);
    }
    return {medianaDe(tempos), pico};
}

// Two commands in turn, A B A B ... after a first run of each: the median of each and
// the median of the ratios A/B pair by pair, which holds while the machine's speed
// drifts from minute to minute.
struct Par
{
    Medida a, b;
    Tempo razao;
};

Par medePar(int vezes, const QStringList &argumentosA, const QStringList &argumentosB)
{
    executaPrograma(argumentosA);
    executaPrograma(argumentosB);
    std::vector<Tempo> ta, tb, razoes;
    Par par;
    for (int i = 0; i < vezes; ++i) {
        const Execucao a = executaPrograma(argumentosA);
        const Execucao b = executaPrograma(argumentosB);
        ta.push_back(a.tempo);
        tb.push_back(b.tempo);
        razoes.push_back({a.tempo.parede / b.tempo.parede, a.tempo.cpu / b.tempo.cpu});
        par.a.picoMb = std::max(par.a.picoMb, a.picoMb);
        par.b.picoMb = std::max(par.b.picoMb, b.picoMb);
    }
    par.a.mediana = medianaDe(ta);
    par.b.mediana = medianaDe(tb);
    par.razao = medianaDe(razoes);
    return par;
}

// The split of one command inside this process.
struct Partes
{
    Tempo instrucoes, legendas, leiauteEPintura;
    int paginas = 0;
};

Partes medePartes(int vezes, data::Connection &conexao, const QString &pdf)
{
    r08::R08Command comando(conexao);
    r08::R08Report relatorio(comando.dados(), comando.campos(),
                             [&conexao] { return session::LogotipoEmpresa(conexao); });
    r08::R08Parametros p;
    conexao.open();
    p.idLinhaProducao = comando.abreLinhasProducao();
    p.dataAbate = kDia;
    if (comando.executa(p) != r08::R08Command::Resultado::ComDados)
        throw base::Error(QStringLiteral("a planta de demonstração não tem mapeamento no dia"));

    Partes partes;
    partes.instrucoes = mede(vezes, [&] { comando.executa(p); });
    partes.legendas = mede(vezes, [&] { comando.dados().PreparaLegendas(); });
    reporting::PageModel paginas;
    partes.leiauteEPintura = mede(vezes, [&] {
        paginas = relatorio.gera(p);
        reporting::writePdf(paginas, pdf);
    });
    partes.paginas = int(paginas.pages.size());
    return partes;
}

class Tabela
{
public:
    // Against a server the statements run in the server's processes, outside this
    // one's processor time: the wall clock is then the figure a target is judged on.
    enum class Juiz { Cpu, Parede };
    explicit Tabela(QTextStream &out, Juiz juiz = Juiz::Cpu) : m_out(out), m_juiz(juiz)
    {
        m_out << "| medida, 4.000 animais (planta de demonstração, semente 1) | parede | cpu | meta | cumpre ("
              << (juiz == Juiz::Cpu ? "cpu" : "parede") << ") |\n"
              << "|---|---|---|---|---|\n";
    }
    void tempo(const QString &medida, const Tempo &t, double metaMs)
    {
        linha(medida, QStringLiteral("%1 ms").arg(t.parede, 0, 'f', 0), QStringLiteral("%1 ms").arg(t.cpu, 0, 'f', 0),
              QStringLiteral("≤ %1 ms").arg(metaMs, 0, 'f', 0), (m_juiz == Juiz::Cpu ? t.cpu : t.parede) <= metaMs);
    }
    void razao(const QString &medida, double parede, double cpu, double meta)
    {
        linha(medida, QString::number(parede, 'f', 2), QString::number(cpu, 'f', 2),
              QStringLiteral("≤ %1").arg(meta, 0, 'f', 2), (m_juiz == Juiz::Cpu ? cpu : parede) <= meta);
    }
    void memoria(const QString &medida, double mb, double metaMb)
    {
        linha(medida, QStringLiteral("%1 MB").arg(mb, 0, 'f', 1), QStringLiteral("—"),
              QStringLiteral("≤ %1 MB").arg(metaMb, 0, 'f', 0), mb <= metaMb);
    }

private:
    void linha(const QString &medida, const QString &parede, const QString &cpu, const QString &meta, bool cumpre)
    {
        m_out << "| " << medida << " | " << parede << " | " << cpu << " | " << meta << " | "
              << (cumpre ? "sim" : "não") << " |\n";
        m_out.flush();
    }
    QTextStream &m_out;
    Juiz m_juiz;
};

// The command's arguments for a plant day: --db FILE or --connection-file FILE, then
// the output (--pdf FILE or --csv FILE).
QStringList comando(const QStringList &origem, const QStringList &saida)
{
    return QStringList{QStringLiteral("report")} + origem
           + QStringList{QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--date"), kDiaTexto} + saida;
}

schema::DemoPlantOptions opcoes(int animais)
{
    schema::DemoPlantOptions o;
    o.animals = animais;
    o.date = kDia;
    o.rolePassword = medicao::kSenha;
    return o;
}

void tabelaSqlite(int vezes, QTextStream &out)
{
    QTemporaryDir dir;
    const QString banco4 = dir.filePath(QStringLiteral("plant4000.db"));
    const QString banco8 = dir.filePath(QStringLiteral("plant8000.db"));
    const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));
    schema::createDemoDatabase(banco4, opcoes(4000), false);
    schema::createDemoDatabase(banco8, opcoes(8000), false);
    const auto argumentos = [&](const QString &banco) {
        return QStringList{QStringLiteral("report"), QStringLiteral("--db"),      banco,
                           QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--date"),
                           kDiaTexto,                  QStringLiteral("--pdf"), pdf};
    };
    const Medida e4 = medePrograma(vezes, argumentos(banco4));
    const Medida e8 = medePrograma(vezes, argumentos(banco8));
    const QStringList csv4 = comando({QStringLiteral("--db"), banco4},
                                     {QStringLiteral("--csv"), dir.filePath(QStringLiteral("r08.csv"))});
    const Par pdfCsv = medePar(vezes, argumentos(banco4), csv4);
    const QString banco20 = dir.filePath(QStringLiteral("plant20000.db"));
    schema::createDemoDatabase(banco20, opcoes(20000), false);
    const Medida e20 = medePrograma(1, argumentos(banco20));

    session::TGlobal_Library library;
    session::setGlobal_Library(&library);
    data::Connection &conexao = *library.DBXConnection;
    conexao.setDatabase(banco4);
    conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    const Partes partes = medePartes(vezes, conexao, pdf);
    session::setGlobal_Library(nullptr);

    out << "SQLite, mediana de " << vezes << " execuções\n\n";
    Tabela t(out);
    t.tempo(QStringLiteral("`r08 report` de ponta a ponta, SQLite → PDF"), e4.mediana, 250);
    t.razao(QStringLiteral("`r08 report` → PDF ÷ `r08 report` → CSV, mesmo dia, SQLite (o chão)"), pdfCsv.razao.parede,
            pdfCsv.razao.cpu, 1.3);
    t.tempo(QStringLiteral("instruções de um comando (SQLite)"), partes.instrucoes, 120);
    t.tempo(QStringLiteral("`PreparaLegendas` (SQLite)"), partes.legendas, 15);
    t.tempo(QStringLiteral("leiaute + pintura do PDF, %1 páginas").arg(partes.paginas), partes.leiauteEPintura, 220);
    t.razao(QStringLiteral("razão de tempo 8.000 / 4.000 (`r08 report`)"), e8.mediana.parede / e4.mediana.parede,
            e8.mediana.cpu / e4.mediana.cpu, 2.05);
    t.memoria(QStringLiteral("pico de memória (`r08 report`)"), e4.picoMb, 60);
    t.memoria(QStringLiteral("pico de memória, 20.000 animais (`r08 report`)"), e20.picoMb, 80);
    out << "\n(8.000 animais: `r08 report` " << QString::number(e8.mediana.cpu, 'f', 0) << " ms de cpu, pico de "
        << QString::number(e8.picoMb, 'f', 1) << " MB; o chão, `r08 report --csv`: "
        << QString::number(pdfCsv.b.mediana.parede, 'f', 0) << " ms de parede, "
        << QString::number(pdfCsv.b.mediana.cpu, 'f', 0) << " ms de cpu, contra "
        << QString::number(pdfCsv.a.mediana.parede, 'f', 0) << " / " << QString::number(pdfCsv.a.mediana.cpu, 'f', 0)
        << " ms do PDF)\n";
}

// The server against the SQLite file, same plant day, in turn: the whole command on
// each engine, their ratio pair by pair, and the same at 8,000 animals for the growth
// of each engine's time.
void tabelaServidor(int vezes, const QString &arquivoConexao, QTextStream &out)
{
    QFile arquivo(arquivoConexao);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw base::Error(QStringLiteral("Não foi possível ler %1.").arg(arquivoConexao));
    const session::ConnectionText texto(QString::fromLocal8Bit(arquivo.readAll()));
    const auto valor = [&texto](const char *nome) {
        return session::ConnectionText::trimmed(texto.value(QString::fromLatin1(nome)));
    };
    const auto escreveServidor = [&](int animais) {
        data::Connection escrita;
        escrita.setDatabase(valor("SERVER NAME"));
        escrita.setUserName(valor("USER NAME"));
        escrita.setPassword(valor("PASSWORD"));
        schema::createDemoDatabase(escrita, opcoes(animais), true);
    };

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));
    const auto argumentos = [&](const QStringList &origem) {
        return QStringList{QStringLiteral("report")} + origem
               + QStringList{QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--date"), kDiaTexto,
                             QStringLiteral("--pdf"), pdf};
    };
    const QStringList servidor = argumentos({QStringLiteral("--connection-file"), arquivoConexao});
    const auto arquivoSqlite = [&](int animais) {
        const QString banco = dir.filePath(QStringLiteral("plant%1.db").arg(animais));
        schema::createDemoDatabase(banco, opcoes(animais), false);
        return argumentos({QStringLiteral("--db"), banco});
    };

    // The server holds one day at a time, so its growth is put together from ratios
    // taken pair by pair: (server ÷ file at 8,000) × (file 8,000 ÷ file 4,000) ÷
    // (server ÷ file at 4,000).
    const QStringList sqlite8 = arquivoSqlite(8000), sqlite4 = arquivoSqlite(4000);
    escreveServidor(8000);
    const Par p8 = medePar(vezes, servidor, sqlite8);
    escreveServidor(4000);
    const Par p4 = medePar(vezes, servidor, sqlite4);
    const Par crescimento = medePar(vezes, sqlite8, sqlite4);
    const QString csv = dir.filePath(QStringLiteral("r08.csv"));
    const QStringList csv4 = comando(sqlite4.mid(1, 2), {QStringLiteral("--csv"), csv});
    const Par pdfCsv = medePar(vezes, sqlite4, csv4);
    // The floor on the server too: the same statements sent, every row written.
    const Par pdfCsvServidor = medePar(vezes, servidor, comando(servidor.mid(1, 2), {QStringLiteral("--csv"), csv}));
    // Peak memory of a day five times larger, on each engine; the server gets its
    // 4,000 animals back for the figures taken inside this process.
    const Medida e20 = medePrograma(1, arquivoSqlite(20000));
    escreveServidor(20000);
    const Medida e20Servidor = medePrograma(1, servidor);
    escreveServidor(4000);
    const auto razaoServidor = [&](double Tempo::*figura) {
        return p8.razao.*figura * crescimento.razao.*figura / (p4.razao.*figura);
    };

    session::TGlobal_Library library;
    session::setGlobal_Library(&library);
    data::Connection &conexao = *library.DBXConnection;
    conexao.setDatabase(valor("SERVER NAME"));
    conexao.setUserName(valor("USER NAME"));
    conexao.setPassword(valor("PASSWORD"));
    conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    const Partes partes = medePartes(vezes, conexao, pdf);
    session::setGlobal_Library(nullptr);

    out << "PostgreSQL (" << valor("SERVER NAME") << ") e SQLite em alternância, mediana de " << vezes
        << " execuções\n\n";
    Tabela t(out, Tabela::Juiz::Parede);
    t.razao(QStringLiteral("`r08 report` → PDF ÷ `r08 report` → CSV, mesmo dia, SQLite (o chão)"), pdfCsv.razao.parede,
            pdfCsv.razao.cpu, 1.3);
    t.razao(QStringLiteral("`r08 report` → PDF ÷ `r08 report` → CSV, mesmo dia, PostgreSQL (o chão)"),
            pdfCsvServidor.razao.parede, pdfCsvServidor.razao.cpu, 1.3);
    t.razao(QStringLiteral("comando inteiro PostgreSQL ÷ SQLite, mesmo dia (`r08 report` → PDF)"), p4.razao.parede,
            p4.razao.cpu, 1.2);
    t.tempo(QStringLiteral("`r08 report` de ponta a ponta, SQLite → PDF"), p4.b.mediana, 250);
    t.tempo(QStringLiteral("comando inteiro no PostgreSQL (`r08 report` → PDF)"), p4.a.mediana, 350);
    t.razao(QStringLiteral("razão de tempo 8.000 / 4.000, SQLite"), crescimento.razao.parede, crescimento.razao.cpu,
            2.05);
    t.razao(QStringLiteral("razão de tempo 8.000 / 4.000, PostgreSQL"), razaoServidor(&Tempo::parede),
            razaoServidor(&Tempo::cpu), 2.05);
    t.memoria(QStringLiteral("pico de memória, SQLite (`r08 report`)"), p4.b.picoMb, 60);
    t.memoria(QStringLiteral("pico de memória, PostgreSQL (`r08 report`)"), p4.a.picoMb, 60);
    t.memoria(QStringLiteral("pico de memória, 20.000 animais, SQLite (`r08 report`)"), e20.picoMb, 80);
    t.memoria(QStringLiteral("pico de memória, 20.000 animais, PostgreSQL (`r08 report`)"), e20Servidor.picoMb, 80);
    t.tempo(QStringLiteral("`PreparaLegendas` (PostgreSQL)"), partes.legendas, 30);
    t.tempo(QStringLiteral("instruções de um comando (PostgreSQL)"), partes.instrucoes, 120);
    out << "\n(8.000 animais: PostgreSQL " << QString::number(p8.a.mediana.parede, 'f', 0) << " ms, SQLite "
        << QString::number(p8.b.mediana.parede, 'f', 0) << " ms de parede; PostgreSQL ÷ SQLite "
        << QString::number(p8.razao.parede, 'f', 2) << ")\n";
}

} // namespace

int main(int argc, char **argv)
{
    medicao::preparaProcesso();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QString arquivoConexao;
    int vezes = 5;
    const QStringList argumentos = app.arguments().mid(1);
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] == QLatin1String("--connection-file") && i + 1 < argumentos.size())
            arquivoConexao = argumentos[++i];
        else if (argumentos[i] == QLatin1String("--vezes") && i + 1 < argumentos.size())
            vezes = std::max(1, argumentos[++i].toInt());
        else {
            QTextStream(stderr) << "uso: bench_r08metas [--connection-file ARQUIVO] [--vezes N]" << Qt::endl;
            return 2;
        }
    }
    try {
        if (arquivoConexao.isEmpty())
            tabelaSqlite(vezes, out);
        else
            tabelaServidor(vezes, arquivoConexao, out);
    } catch (const base::Error &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
