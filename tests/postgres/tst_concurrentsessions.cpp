// Workstations printing the report at the same time on one server (up to sixteen),
// with different filters: each gets its own report, and the scratch rows (CLAUSULA_IN)
// that carry one session's filters never reach the other's statements.
#include "PdfTools.h"
#include "ReportRuns.h"
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "reports/r08/R08Command.h"
#include "schema/demo/DemoDatabase.h"
#include "session/TGlobal_Library.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

using r08::R08Command;
using namespace reportruns;

namespace {

QStringList numeros(data::Connection &c, int chave)
{
    data::Query q(c);
    q.setSql(QStringLiteral("SELECT numero FROM voran.clausula_in WHERE chave = :c ORDER BY numero"));
    q.setParam(QStringLiteral("c"), chave);
    data::DataSet ds = q.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(0).toString();
    return out;
}

} // namespace

class tst_ConcurrentSessions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<session::TGlobal_Library> sessao() const { return testDataModule(*m_db, QStringLiteral("1")); }

    std::unique_ptr<QProcess> inicia(const QStringList &filtros, const QString &pdf) const
    {
        return iniciaRelatorio(m_conexao, m_dir.filePath(QStringLiteral("nenhum.conf")), filtros, pdf);
    }

    // The filters of n workstations: each of the two chambers, then single lots, then
    // destinations, one with the conforming destinations left out.
    QList<QStringList> filtros(int n) const
    {
        QList<QStringList> out;
        for (int k = 0; k < n; ++k) {
            if (k < 2)
                out << QStringList{QStringLiteral("--chamber"), m_camaras.at(k)};
            else if (k < 12)
                out << QStringList{QStringLiteral("--lot"), m_lotes.at((k - 2) % m_lotes.size())};
            else
                out << QStringList{QStringLiteral("--destination"), m_destinos.at((k - 12) % m_destinos.size())};
        }
        if (n > 12)
            out.last() << QStringLiteral("--no-conforme-para");
        return out;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_conexao;
    QStringList m_camaras; // two chambers holding halves of line 1 that day
    QStringList m_lotes, m_destinos; // lots of the day, destinations a half is classified for

private Q_SLOTS:
    void initTestCase()
    {
        m_db = bancoNoServidor(m_dir.filePath(QStringLiteral("nenhum.conf")));
        auto c = m_db->connection();
        m_camaras = criaPlanta(*c, 1500, 3).mid(0, 2);
        QCOMPARE(m_camaras.size(), 2);
        m_lotes = valores(*c, QStringLiteral("SELECT sequencia FROM voran_pec.lote_abate WHERE data = '2024-03-05'"
                                         " ORDER BY sequencia LIMIT 10"));
        m_destinos = valores(*c, QStringLiteral("SELECT sigla FROM voran_pec.destino_abate WHERE tipo_destino = 'P'"
                                            " ORDER BY prioridade, sigla LIMIT 4"));
        QVERIFY(!m_lotes.isEmpty() && !m_destinos.isEmpty());
        m_conexao = m_dir.filePath(QStringLiteral("conexao.txt"));
        QFile f(m_conexao);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((m_db->connectionText() + QStringLiteral("DEFAULT COMPANY=1\r\n")).toUtf8());
    }

    // One session's filter rows stay its own while another session runs a whole
    // command over the same keys.
    void aCommandOfAnotherSessionLeavesTheFiltersAlone()
    {
        auto a = sessao();
        auto b = sessao();
        R08Command comandoA(*a->DBXConnection);
        R08Command comandoB(*b->DBXConnection);
        comandoA.preencheChave(r08::ChaveClausula::Camaras, m_camaras.at(0), true);

        r08::R08Parametros p;
        p.idLinhaProducao = 1;
        p.dataAbate = kDia;
        p.camaras = m_camaras.at(1);
        QCOMPARE(comandoB.executa(p), R08Command::Resultado::ComDados);
        QCOMPARE(comandoB.dados().cds_Relatorio.recordCount(), 1);

        QCOMPARE(numeros(*a->DBXConnection, 1), QStringList{m_camaras.at(0)});
        QCOMPARE(numeros(*b->DBXConnection, 1), QStringList{m_camaras.at(1)});
        p.camaras = m_camaras.at(0);
        QCOMPARE(comandoA.executa(p), R08Command::Resultado::ComDados);
        QCOMPARE(comandoA.dados().cds_Relatorio.value(QStringLiteral("DESCRICAOFILTROCAMARA")).toString(),
                 m_camaras.at(0));
    }

    // Workstations printing at once, each with its own filters, twice over: each PDF
    // is the one the same command prints alone.
    void workstationsPrintAtOnce_data()
    {
        QTest::addColumn<int>("estacoes");
        QTest::newRow("two chambers") << 2;
        QTest::newRow("sixteen filters") << 16;
    }

    void workstationsPrintAtOnce()
    {
        QFETCH(int, estacoes);
        const QList<QStringList> filtro = filtros(estacoes);
        QStringList sozinho;
        for (int i = 0; i < estacoes; ++i) {
            const QString pdf = m_dir.filePath(QStringLiteral("sozinho%1.pdf").arg(i));
            auto p = inicia(filtro.at(i), pdf);
            sozinho << textoDoRelatorio(*p, pdf);
            QVERIFY2(!sozinho.last().startsWith(QLatin1String("falhou")), qPrintable(sozinho.last()));
        }
        for (int i = 0; i < qMin(2, estacoes); ++i)
            QVERIFY2(sozinho.at(i).contains(QRegularExpression(QStringLiteral("Câmara:\\s+%1\\b").arg(m_camaras.at(i)))),
                     qPrintable(sozinho.at(i)));
        // The filters tell the reports apart.
        QVERIFY(QSet<QString>(sozinho.begin(), sozinho.end()).size() >= qMin(estacoes, 8));

        for (int rodada = 0; rodada < 2; ++rodada) {
            QElapsedTimer relogio;
            relogio.start();
            std::vector<std::unique_ptr<QProcess>> processos;
            QStringList pdfs;
            for (int i = 0; i < estacoes; ++i) {
                pdfs << m_dir.filePath(QStringLiteral("junto%1-%2.pdf").arg(rodada).arg(i));
                processos.push_back(inicia(filtro.at(i), pdfs.last()));
            }
            for (int i = 0; i < estacoes; ++i)
                QCOMPARE(textoDoRelatorio(*processos.at(i), pdfs.at(i)), sozinho.at(i));
            qInfo("%d reports at once: %lld ms", estacoes, relogio.elapsed());
        }
    }
};

QTEST_MAIN(tst_ConcurrentSessions)
#include "tst_concurrentsessions.moc"
