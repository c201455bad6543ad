// The R08 report printed through a real print queue: a throwaway CUPS server with a
// PDF printer (scripts/cups-queue.sh, which scripts/run-tests.sh starts and stops).
// Each job is read back as the print system keeps it: the spooled document, the line
// of the page log and the PDF the printer's driver wrote. Without the queue's
// variables in the environment the test has nothing to print to and skips.
#include "PdfTools.h"
#include "R08Fixture.h"
#include "TestDatabase.h"
#include "reporting/Painters.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Parametros.h"
#include "reports/r08/R08Report.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

const QString kTitulo = QStringLiteral("Mapeamento de Câmaras de Resfriamento");

QString leTexto(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int paginas(const QString &info)
{
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// pdfinfo's page size, "842 x 595 pts (A4)": the paper's name and whether it is wider than high.
QPair<QString, bool> papel(const QString &info)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\((\\w+)\\)")).match(info);
    return {m.captured(3), m.captured(1).toDouble() > m.captured(2).toDouble()};
}

} // namespace

class tst_R08FilaImpressao : public QObject
{
    Q_OBJECT

    QString m_fila, m_spool, m_log, m_saidas;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<data::Connection> m_conexao;
    std::unique_ptr<r08::R08Command> m_comando;
    reporting::PageModel m_modelo;

    // The page log line of a job, once the queue has finished it.
    QString linhaDoLog(int trabalho)
    {
        const QRegularExpression linha(QStringLiteral("^%1 \\S+ %2 .*$").arg(m_fila).arg(trabalho),
                                       QRegularExpression::MultilineOption);
        for (int espera = 0; espera < 600; ++espera) {
            const QRegularExpressionMatch m = linha.match(leTexto(m_log + QStringLiteral("/page_log")));
            if (m.hasMatch())
                return m.captured(0);
            QTest::qWait(100);
        }
        return QString();
    }

    int ultimoTrabalho() const
    {
        int ultimo = 0;
        for (const QString &nome : QDir(m_spool).entryList({QStringLiteral("c*")}, QDir::Files))
            ultimo = qMax(ultimo, nome.mid(1).toInt());
        return ultimo;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fila = qEnvironmentVariable("R08_CUPS_QUEUE");
        m_spool = qEnvironmentVariable("R08_CUPS_SPOOL");
        m_log = qEnvironmentVariable("R08_CUPS_LOG");
        const QByteArray servidor = qgetenv("R08_CUPS_SERVER");
        if (m_fila.isEmpty() || m_spool.isEmpty() || m_log.isEmpty() || servidor.isEmpty())
            QSKIP("no test print queue (scripts/cups-queue.sh start)");
        // Only this test sees the queue: the other tests' print dialogs keep printing to
        // a file, as on a workstation without printers.
        qputenv("CUPS_SERVER", servidor);
        QVERIFY2(!QPrinterInfo::printerInfo(m_fila).isNull(), qPrintable(m_fila));
        m_saidas = QDir::home().filePath(QStringLiteral("PDF")); // where the PDF driver writes

        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
        m_conexao = R08Fixture::conecta(*m_db);
        m_comando = std::make_unique<r08::R08Command>(*m_conexao);
        r08::R08Parametros p;
        p.idLinhaProducao = m_comando->abreLinhasProducao();
        p.dataAbate = R08Fixture::dia();
        QCOMPARE(m_comando->executa(p), r08::R08Command::Resultado::ComDados);
        r08::R08Report relatorio(m_comando->dados(), m_comando->campos(), [] { return QImage(); });
        m_modelo = relatorio.gera(p);
        QVERIFY(m_modelo.pages.size() >= 3);
    }

    void imprimeNaFila_data()
    {
        QTest::addColumn<int>("de");
        QTest::addColumn<int>("ate");
        QTest::addColumn<int>("copias");
        QTest::newRow("todas as páginas, uma cópia") << 0 << 0 << 1;
        QTest::newRow("páginas 2 a 3, duas cópias") << 2 << 3 << 2;
    }

    // The queue receives the chosen pages once, A4 landscape, in a job named after
    // the report that asks for the copies; the driver prints every copy.
    void imprimeNaFila()
    {
        QFETCH(int, de);
        QFETCH(int, ate);
        QFETCH(int, copias);
        const int total = int(m_modelo.pages.size());
        const int escolhidas = de ? ate - de + 1 : total;
        // The driver names its file after the job, so a file left by an earlier run may
        // be written over: what counts is what was written from now on.
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(-1);

        QPrinter impressora(QPrinterInfo::printerInfo(m_fila), QPrinter::HighResolution);
        impressora.setCopyCount(copias);
        if (de) {
            impressora.setPrintRange(QPrinter::PageRange);
            impressora.setFromTo(de, ate);
        }
        const int anterior = ultimoTrabalho();
        reporting::printReport(m_modelo, impressora);

        // The job as the queue took it.
        QTRY_VERIFY_WITH_TIMEOUT(ultimoTrabalho() > anterior, 30000);
        const int trabalho = ultimoTrabalho();
        const QString linha = linhaDoLog(trabalho);
        QVERIFY2(!linha.isEmpty(), qPrintable(leTexto(m_log + QStringLiteral("/error_log"))));
        // "fila usuário trabalho [data] total N cobrança máquina nome papel lados"
        const QRegularExpressionMatch campos = QRegularExpression(
            QStringLiteral("\\] total (\\d+) \\S+ \\S+ (.+) (\\S+) (\\S+)$")).match(linha);
        QVERIFY2(campos.hasMatch(), qPrintable(linha));
        QCOMPARE(campos.captured(2), kTitulo);
        QCOMPARE(campos.captured(3), QStringLiteral("A4"));
        QCOMPARE(campos.captured(1).toInt(), escolhidas * copias);

        // The document the queue spooled: the chosen pages once, A4 landscape.
        const QString documento = QStringLiteral("%1/d%2-001").arg(m_spool).arg(trabalho, 5, 10, QLatin1Char('0'));
        const QString info = pdftools::info(documento);
        QCOMPARE(paginas(info), escolhidas);
        QCOMPARE(papel(info), qMakePair(QStringLiteral("A4"), true));
        const QStringList textos = pdftools::pageTexts(documento);
        QCOMPARE(textos.size(), escolhidas);
        for (int i = 0; i < escolhidas; ++i) {
            const QString numero = QStringLiteral("Página %1 de %2").arg((de ? de : 1) + i).arg(total);
            QVERIFY2(textos.at(i).contains(numero), qPrintable(numero));
        }

        // What the driver printed: every copy, on A4 paper. The driver writes its file
        // after the queue has logged the job, so it is waited for.
        auto novosArquivos = [&] {
            QStringList novos;
            for (const QFileInfo &arquivo : QDir(m_saidas).entryInfoList(QDir::Files)) {
                if (arquivo.lastModified() >= inicio)
                    novos.append(arquivo.fileName());
            }
            return novos;
        };
        QTRY_COMPARE_WITH_TIMEOUT(novosArquivos().size(), 1, 30000);
        const QStringList novos = novosArquivos();
        const QString impresso = QDir(m_saidas).filePath(novos.first());
        const QString infoImpresso = pdftools::info(impresso);
        QFile::remove(impresso);
        QCOMPARE(paginas(infoImpresso), escolhidas * copias);
        QCOMPARE(papel(infoImpresso).first, QStringLiteral("A4"));
    }
};

QTEST_MAIN(tst_R08FilaImpressao)
#include "tst_r08filaimpressao.moc"
