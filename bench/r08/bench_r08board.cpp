// The chamber board under the plant's screens: 50 screens poll the board's figures
// every 10 s for two minutes on the demo plant's day of 4,000 animals (SQLite file).
// Prints, as a Markdown table: the latency of the answers (p50, p95, largest), the
// statements run on the database in each 10-s interval (the server's own log of them),
// and the server's resident memory from the first answer to the end.
//
//   bench_r08board [--screens N] [--seconds S] [--interval S]
#include "Medicao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <memory>

namespace {

// Serves as both the day written to the database and the day the screens ask for, so the two
// always agree.
const QDate kDia(2024, 3, 5);

// Like medicao::statusKb, but for another process: -1 when its status file cannot be opened, as
// after it has gone, or has no VmRSS line.
qint64 rssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // "VmRSS:   51200 kB" loses its six-character label, is trimmed and split, and gives 51200.
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// One screen: a GET of the day's figures on a connection of its own, every interval.
class Tela : public QObject
{
public:
    // All screens add to the same list and counter, which must outlive them; no lock is needed
    // because they all run on the main thread's event loop.
    Tela(int porta, int intervaloMs, QList<double> &latencias, int &falhas)
        : m_porta(porta), m_latencias(latencias), m_falhas(falhas)
    {
        m_timer.setInterval(intervaloMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { pede(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, this, [this] { le(); });
    }
    // The timer starts only after the first request, so each screen keeps its own offset within
    // the interval.
    void inicia(int atrasoMs)
    {
        QTimer::singleShot(atrasoMs, this, [this] {
            pede();
            m_timer.start();
        });
    }
    void para() { m_timer.stop(); }

private:
    void pede()
    {
        // The connection is kept between requests and reopened only when lost. The wait blocks the
        // event loop, so all the screens pause for up to 5 s; a failed attempt counts once and the
        // next tick tries again.
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_porta));
            if (!m_socket.waitForConnected(5000)) {
                ++m_falhas;
                return;
            }
        }
        m_resposta.clear();
        // Started after any reconnection, so the latency covers the request and its answer, not
        // the connecting.
        m_relogio.start();
        m_socket.write("GET /api/mapa?date=" + kDia.toString(QStringLiteral("dd/MM/yyyy")).toLatin1()
                       + " HTTP/1.1\r\nHost: quadro\r\n\r\n");
    }
    // An answer may arrive in several pieces, so they are gathered until the header and the whole
    // body are in: with the blank line at 120 and a Content-Length of 500, it is complete at 120 +
    // 4 + 500 = 624 bytes.
    void le()
    {
        m_resposta += m_socket.readAll();
        const qsizetype fim = m_resposta.indexOf("\r\n\r\n");
        if (fim < 0)
            return;
        static const QRegularExpression tamanho(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
        const auto m = tamanho.match(QString::fromLatin1(m_resposta.left(fim)));
        if (!m.hasMatch() || m_resposta.size() < fim + 4 + m.captured(1).toLongLong())
            return;
        // Only a 200 gives a latency; any other status counts as a failure and stays out of the
        // percentiles.
        if (m_resposta.startsWith("HTTP/1.1 200"))
            m_latencias << m_relogio.nsecsElapsed() / 1e6;
        else
            ++m_falhas;
        m_resposta.clear();
    }

    int m_porta;
    QList<double> &m_latencias;
    int &m_falhas;
    QTimer m_timer;
    QTcpSocket m_socket;
    QByteArray m_resposta;
    QElapsedTimer m_relogio;
};

// Nearest rank on a sorted copy, leaving the caller's list in arrival order. With 600 values, p =
// 0.95 gives 0.95 × 599 + 0.5 = 569.55, so index 569; p = 1 gives the largest. An empty list gives
// 0.
double percentil(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * (v.size() - 1) + 0.5)));
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the environment is copied for the server, which receives the role password
    // through it.
    medicao::preparaProcesso();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int telas = 50, segundos = 120, intervalo = 10;
    const QStringList args = app.arguments();
    // Options are read in name and value pairs; an unknown pair is skipped, and so is a last name
    // without a value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--screens"))
            telas = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--seconds"))
            segundos = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--interval"))
            intervalo = args.at(i + 1).toInt();
    }

    // Declared before the server's process object, so it is destroyed after it and the database
    // files outlast the server.
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("planta4000.db"));
    schema::DemoPlantOptions o;
    o.animals = 4000;
    o.date = kDia;
    o.rolePassword = medicao::kSenha;
    schema::createDemoDatabase(banco, o, false);

    // The server as a plant runs it, with the statements it runs in its log.
    QProcess servidor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_SETTINGS_FILE"), dir.filePath(QStringLiteral("nenhum.conf")));
    servidor.setProcessEnvironment(env);
    // The port is given as 0 and the real one is read from the server's output below; the refresh
    // period equals the screens' polling interval.
    servidor.start(QStringLiteral(R08_PROGRAMA),
                   {QStringLiteral("serve"), QStringLiteral("--db"), banco, QStringLiteral("--company"),
                    QStringLiteral("1"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--refresh"),
                    QString::number(intervalo), QStringLiteral("--verbose")});
    int porta = 0;
    QByteArray saida;
    while (porta == 0 && servidor.waitForReadyRead(30000)) {
        saida += servidor.readAllStandardOutput();
        // The output is matched as a whole because the address may come in pieces; the closing
        // slash ensures the number is complete, as in ":41873/", which gives 41873.
        const auto m = QRegularExpression(QStringLiteral(":(\\d+)/")).match(QString::fromUtf8(saida));
        if (m.hasMatch())
            porta = m.captured(1).toInt();
    }
    if (porta == 0) {
        out << "r08 serve não iniciou: " << servidor.readAllStandardError() << Qt::endl;
        return 1;
    }

    // Statements per interval: the server's log lines of category r08.sql, counted as
    // they arrive.
    QList<int> instrucoes{0};
    // Always adds to the last counter, the current interval's; log text buffered during start-up
    // is read with the first batch and counts there.
    QObject::connect(&servidor, &QProcess::readyReadStandardError, [&] {
        instrucoes.last() += int(servidor.readAllStandardError().count("r08.sql:"));
    });

    QList<double> latencias;
    int falhas = 0;
    std::vector<std::unique_ptr<Tela>> todas;
    for (int i = 0; i < telas; ++i) {
        todas.push_back(std::make_unique<Tela>(porta, intervalo * 1000, latencias, falhas));
        // Random starts spread the load: 50 screens over 10,000 ms make about five requests a
        // second instead of a burst.
        todas.back()->inicia(int(QRandomGenerator::global()->bounded(intervalo * 1000)));
    }
    qint64 memoriaInicial = -1;
    QTimer::singleShot(1000, [&] { memoriaInicial = rssKb(servidor.processId()); });
    QTimer marca;
    // Each tick closes the current interval by opening a new counter at zero.
    QObject::connect(&marca, &QTimer::timeout, [&] { instrucoes.append(0); });
    marca.start(intervalo * 1000);
    QTimer::singleShot(segundos * 1000, &app, &QCoreApplication::quit);
    app.exec();
    marca.stop();
    for (auto &t : todas)
        t->para();
    // Read before the signal, while the process still has a status file.
    const qint64 memoriaFinal = rssKb(servidor.processId());
    ::kill(pid_t(servidor.processId()), SIGTERM);
    servidor.waitForFinished(30000);
    // The last tick can fall together with the end of the run, 120 s being exactly 12 intervals of
    // 10 s, and leave an extra empty counter.
    if (instrucoes.size() > 1 && instrucoes.last() == 0)
        instrucoes.removeLast();

    QStringList porIntervalo;
    for (int n : instrucoes)
        porIntervalo << QString::number(n);
    out << "| medida | valor |\n|---|---|\n"
        << "| telas × intervalo × duração | " << telas << " × " << intervalo << " s × " << segundos << " s |\n"
        << "| respostas (falhas) | " << latencias.size() << " (" << falhas << ") |\n"
        << "| latência p50 / p95 / máxima | " << QString::number(percentil(latencias, 0.5), 'f', 1) << " / "
        << QString::number(percentil(latencias, 0.95), 'f', 1) << " / "
        << QString::number(percentil(latencias, 1.0), 'f', 1) << " ms |\n"
        << "| instruções por intervalo | " << porIntervalo.join(QStringLiteral(", ")) << " |\n"
        << "| memória do servidor, início → fim | " << memoriaInicial / 1024 << " → " << memoriaFinal / 1024
        << " MB |" << Qt::endl;
    // A single failed request makes the exit code 1, though the table is still printed.
    return falhas == 0 ? 0 : 1;
}
