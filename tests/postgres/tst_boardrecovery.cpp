// The board while its database server goes away and comes back: the figures' address
// answers 503 with the board's message and the health address says the database is
// unreachable; once the server is back both recover without a restart of the board.
// Runs on a server of its own.
#include "BoardProcess.h"
#include "OwnCluster.h"
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class tst_BoardRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servidorParaEVolta()
    {
        qputenv("R08_TEST_ENGINE", "postgresql");
        OwnCluster cluster;
        QVERIFY(cluster.isRunning());
        QTemporaryDir dir;
        TestDatabase db;
        R08Fixture::cria(db);
        QProcessEnvironment env;
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), dir.filePath(QStringLiteral("nenhum.conf")));
        BoardProcess quadro(QStringLiteral(R08_BINARY),
                            {QStringLiteral("--connection-file"),
                             escreveArquivoDeConexao(dir.filePath(QStringLiteral("conexao.txt")), db),
                             QStringLiteral("--refresh"), QStringLiteral("1")},
                            env);
        QVERIFY2(quadro.isListening(), qPrintable(quadro.errorText()));
        const QByteArray mapa = "/api/mapa?date=05/03/2024";
        const BoardProcess::Reply antes = quadro.get(mapa);
        QCOMPARE(antes.status, 200);

        cluster.pause();
        QTRY_COMPARE_WITH_TIMEOUT(quadro.get(mapa).status, 503, 30000);
        const BoardProcess::Reply fora = quadro.get(mapa);
        QCOMPARE(fora.object().value(QStringLiteral("erro")).toString(),
                 QStringLiteral("Sem conexão com o banco de dados."));
        QVERIFY(!fora.header("Retry-After").isEmpty());
        const BoardProcess::Reply saude = quadro.get("/saude");
        QCOMPARE(saude.status, 503);
        QCOMPARE(saude.object().value(QStringLiteral("banco")).toString(), QStringLiteral("indisponível"));

        cluster.resume();
        QTRY_COMPARE_WITH_TIMEOUT(quadro.get(mapa).status, 200, 30000);
        QCOMPARE(quadro.get(mapa).object(), antes.object());
        QCOMPARE(quadro.get("/saude").status, 200);
        QCOMPARE(quadro.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_BoardRecovery)
#include "tst_boardrecovery.moc"
