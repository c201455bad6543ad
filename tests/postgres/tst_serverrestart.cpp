// The server goes away under an open session (restarted, or stopped for a while):
// the command that meets the loss fails with the database's error, and the next
// command after the server is back connects again, as a new session prepared like
// every other, and works; the R08 window shows the failure in its error box and
// goes on working. Runs on a server of its own.
#include "ModalAnswerer.h"
#include "OwnCluster.h"
#include "PdfTools.h"
#include "R08Fixture.h"
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "VerifySql.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reports/r08/MaskedDateEdit.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"
#include "session/TGlobal_Library.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using r08::R08Command;

namespace {

r08::R08Parametros parametros(const QString &camaras = {})
{
    r08::R08Parametros p;
    p.idLinhaProducao = 10;
    p.dataAbate = R08Fixture::dia();
    p.camaras = camaras;
    return p;
}

// The master's chambers and their halves, "number|total" in order.
QStringList camaras(R08Command &cmd)
{
    QStringList out;
    data::DataSet &m = cmd.dados().cds_Relatorio;
    for (m.first(); !m.eof(); m.next())
        out << m.value(QStringLiteral("NUMERO_CAMARA")).toString() + QLatin1Char('|')
                   + m.value(QStringLiteral("TOTAL_CAMARA")).toString();
    return out;
}

QVariant scalar(data::Connection &c, const QString &sql)
{
    data::Query q(c);
    q.setSql(sql);
    return q.open().value(0);
}

// Clicks the window's print button and prints to a PDF file through the print
// dialog, as a user may; the answerer records the message boxes the command shows.
void imprime(TF_RMapeamentoCamaraResfriamentoV6 &janela, ModalAnswerer &answerer, const QString &pdf)
{
    answerer.printToFile(pdf);
    QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);
}

} // namespace

class tst_ServerRestart : public QObject
{
    Q_OBJECT

private:
    // The module's data module on the test database, company 1 by default.
    std::unique_ptr<session::TGlobal_Library> library() const { return testDataModule(*m_db, QStringLiteral("1")); }

    std::unique_ptr<OwnCluster> m_cluster;
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("R08_SETTINGS_FILE", "/nonexistent/r08.conf");
        qunsetenv("R08_ROLE_PASSWORD");
        qputenv("R08_TEST_ENGINE", "postgresql");
        m_cluster = std::make_unique<OwnCluster>();
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
    }
    void cleanupTestCase()
    {
        m_db.reset();
        m_cluster.reset();
    }

    void aRestartEndsOneCommandAndTheNextReconnects()
    {
        auto lib = library();
        data::Connection &conexao = *lib->DBXConnection;
        R08Command cmd(conexao);
        QSignalSpy opened(&conexao, &data::Connection::connected);
        QCOMPARE(cmd.executa(parametros(QStringLiteral("3"))), R08Command::Resultado::ComDados);
        QCOMPARE(camaras(cmd), QStringList({QStringLiteral("3|4")}));
        lib->SetEmpresa(2);

        m_cluster->restart();
        try {
            cmd.executa(parametros());
            QFAIL("the command ran on a session the server had ended");
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            // In the user's words, naming the server; the client library's own goes
            // to the diagnostics.
            QCOMPARE(e.message(), QStringLiteral("A conexão com o servidor de banco de dados %1 foi perdida: o "
                                                 "servidor encerrou a sessão ou a rede caiu.")
                                      .arg(conexao.database().section(QLatin1Char('/'), 2, 2)));
        }
        QVERIFY(!conexao.isOpen());

        // A new session, prepared as every session is: the role, the national
        // formats and the default company; and none of the old session's scratch rows.
        QCOMPARE(scalar(conexao, QStringLiteral("SELECT count(*) FROM voran.clausula_in")).toInt(), 0);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(scalar(conexao, QStringLiteral("SELECT voran.pkg_voran.get_empresa() FROM dual")).toInt(), 1);
        QCOMPARE(scalar(conexao, QStringLiteral("SELECT current_user FROM dual")).toString(), QStringLiteral("voran_user"));
        QCOMPARE(scalar(conexao, QStringLiteral("SELECT count(*) FROM voran_pec.registro_abate"
                                                " WHERE data_abate = '05/03/2024'")).toInt(), 8);

        QCOMPARE(cmd.executa(parametros()), R08Command::Resultado::ComDados);
        QCOMPARE(camaras(cmd), QStringList({QStringLiteral("3|4"), QStringLiteral("12|4")}));
    }

    void aStoppedServerFailsEveryCommandUntilItIsBack()
    {
        auto lib = library();
        data::Connection &conexao = *lib->DBXConnection;
        R08Command cmd(conexao);
        QCOMPARE(cmd.executa(parametros()), R08Command::Resultado::ComDados);
        const QStringList antes = camaras(cmd);

        m_cluster->pause();
        R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, cmd.executa(parametros()));
        // No server to connect to: every command says so, and leaves the connection closed.
        for (int i = 0; i < 2; ++i) {
            try {
                cmd.executa(parametros());
                QFAIL("a command ran without a server");
            } catch (const base::Error &e) {
                QCOMPARE(e.kind(), base::Error::Kind::Database);
                QVERIFY2(e.message().contains(QStringLiteral("recusou a conexão")), qPrintable(e.message()));
            }
            QVERIFY(!conexao.isOpen());
        }

        m_cluster->resume();
        QCOMPARE(cmd.executa(parametros()), R08Command::Resultado::ComDados);
        QCOMPARE(camaras(cmd), antes);
    }

    // The same losses met through the R08 window: each command while the server is
    // gone (or the first after a restart) ends in the standard error box with the
    // database's text, the window stays open and usable, and the next print after
    // the server is back connects again and writes its PDF, narrowed by nothing the
    // failed commands typed.
    void theWindowOutlivesTheServer_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QStringList>("errors"); // one pattern per failing command
        const QString perdida = QStringLiteral("^A conexão com o servidor de banco de dados [0-9.]+:[0-9]+ foi perdida");
        QTest::newRow("restarted") << true << QStringList{perdida};
        QTest::newRow("stopped") << false
                                 << QStringList{perdida, QStringLiteral("^O servidor de banco de dados [0-9.]+:[0-9]+ "
                                                                        "recusou a conexão")};
    }

    void theWindowOutlivesTheServer()
    {
        QFETCH(bool, restart);
        QFETCH(QStringList, errors);
        auto lib = library();
        data::Connection &conexao = *lib->DBXConnection;
        conexao.open();
        TF_PesquisaGlobal7Report pesquisa(conexao);
        TF_RMapeamentoCamaraResfriamentoV6 janela(nullptr, conexao, pesquisa);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        janela.cxDateEditDataAbate->setDate(R08Fixture::dia());
        janela.edtCamara->setPlainText(QStringLiteral("3"));
        QTemporaryDir dir;

        {
            ModalAnswerer answerer;
            imprime(janela, answerer, dir.filePath(QStringLiteral("antes.pdf")));
            QCOMPARE(answerer.texts(), QStringList());
            const QString texto = pdftools::text(dir.filePath(QStringLiteral("antes.pdf")));
            QVERIFY2(texto.contains(QStringLiteral("3 - Câmara Três")), qPrintable(texto));
            QVERIFY2(!texto.contains(QStringLiteral("Câmara Doze")), qPrintable(texto));
        }

        if (restart)
            m_cluster->restart();
        else
            m_cluster->pause();
        // A failed check while the server is stopped must not leave it stopped.
        auto volta = qScopeGuard([&] {
            if (!restart)
                m_cluster->resume();
        });
        // The failing commands ask for another chamber and a lot: had their filter
        // survived, the report that follows would be narrowed by it.
        janela.edtCamara->setPlainText(QStringLiteral("12"));
        janela.edtLote->setPlainText(QStringLiteral("2"));
        for (const QString &erro : errors) {
            ModalAnswerer answerer;
            const QString pdf = dir.filePath(QStringLiteral("falha.pdf"));
            imprime(janela, answerer, pdf);
            QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
            QVERIFY2(answerer.texts().first().contains(QRegularExpression(erro)), qPrintable(answerer.texts().first()));
            QVERIFY(!QFile::exists(pdf));
            QVERIFY(janela.isVisible());
            QVERIFY(janela.isEnabled());
            QVERIFY(janela.B_Imprime->isEnabled());
        }
        volta.dismiss();
        if (!restart)
            m_cluster->resume();

        janela.edtCamara->clear();
        janela.edtLote->clear();
        QSignalSpy opened(&conexao, &data::Connection::connected);
        ModalAnswerer answerer;
        imprime(janela, answerer, dir.filePath(QStringLiteral("depois.pdf")));
        QCOMPARE(answerer.texts(), QStringList());
        QCOMPARE(opened.count(), 1);
        const QString texto = pdftools::text(dir.filePath(QStringLiteral("depois.pdf")));
        QVERIFY2(texto.contains(QStringLiteral("3 - Câmara Três")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Câmara Doze")), qPrintable(texto));
        // The chamber and lot keys hold nothing: the boxes were empty.
        QCOMPARE(scalar(conexao, QStringLiteral("SELECT count(*) FROM voran.clausula_in WHERE chave IN (1, 4)")).toInt(), 0);
    }
};

QTEST_MAIN(tst_ServerRestart)
#include "tst_serverrestart.moc"
