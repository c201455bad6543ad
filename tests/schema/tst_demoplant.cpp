/*
 * Writes the demo plant into a database made for each test and reads it back with SQL, so the
 * plant is judged by what the joins find. A test fills DemoPlantOptions, hands them to DemoPlant
 * and calls write on an open connection. The counts in the returned summary are then held against
 * what count reads from the tables. Options that cannot be used must make write throw, with a
 * message the user can read. The statements' date literals rely on the day set in the options, 5
 * March 2024.
 */
#include "TestDatabase.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "schema/demo/DemoPlant.h"

#include <QtTest>

using namespace data;

// The demo plant holds together the way the report's statements join it.
class tst_DemoPlant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsHoldTogether_data()
    {
        QTest::addColumn<int>("animals");
        // One is the smallest number of animals the options accept; the row for 0 animals further
        // down gets the error that names the range.
        QTest::newRow("one animal") << 1;
        QTest::newRow("a small day") << 37;
        QTest::newRow("the default day") << 400;
    }
    void rowsHoldTogether()
    {
        QFETCH(int, animals);
        TestDatabase db;
        auto c = db.connection();
        schema::DemoPlantOptions options;
        options.animals = animals;
        // The seed is fixed so that a failing row is run again with the same input.
        options.seed = 11;
        options.date = QDate(2024, 3, 5);
        // The same password is needed again at the end of this test, where the role is enabled.
        options.rolePassword = TestDatabase::rolePassword();
        const schema::DemoPlantSummary summary = schema::DemoPlant(options).write(*c);
        QCOMPARE(summary.animals, animals);
        // Dates written day/month/year read as the module's sessions read them.
        Query nls(*c);
        // This has to run before the counts, because they compare dates with text such as
        // '2024-03-05' and the setting belongs to this connection.
        nls.setSql(QStringLiteral("SELECT voran.set_nls_parameters() FROM dual"));
        nls.execute();

        QCOMPARE(count(*c, "SELECT count(*) FROM voran_pec.registro_abate WHERE data_abate = '2024-03-05'"), animals);
        // For 37 animals the quantities must add up to 37, however many lots share them. Without
        // lots the sum is null, which reads as 0 and fails as well.
        QCOMPARE(count(*c, "SELECT sum(quantidade) FROM voran_pec.lote_abate"), animals);
        QCOMPARE(count(*c, "SELECT count(*) FROM voran_pec.lote_abate"), summary.lots);
        // Every animal's lot, order, line and chamber belong to its company.
        QCOMPARE(count(*c, "SELECT count(*) FROM voran_pec.registro_abate r"
                           " JOIN voran_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate"
                           " JOIN voran_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado"
                           " JOIN voran_pcp.linha_producao lp ON lp.id_linha_producao = oc.id_linha_producao"
                           " JOIN voran_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"
                           " JOIN voran_mat.almoxarifado a ON a.codigo_almoxarifado = e.codigo_almoxarifado"
                           " JOIN voran_mat.camara cam ON cam.id_camara = e.id_camara AND cam.ativo = 1"
                           " WHERE oc.codigo_empresa = r.codigo_empresa AND lp.codigo_empresa = r.codigo_empresa"
                           "   AND a.codigo_empresa = r.codigo_empresa AND lp.tipo_processo = 'M' AND lp.ativa = 1"),
                 animals);
        // Side B is recorded exactly by the companies that classify each half.
        QCOMPARE(count(*c, "SELECT count(*) FROM voran_pec.registro_abate r"
                           " LEFT JOIN voran_pec.parametros pr ON pr.codigo_empresa = r.codigo_empresa"
                           " WHERE (COALESCE(pr.utiliza_desclassificacao_banda, 0) = 1) <> (r.id_tipificacao_b IS NOT NULL)"),
                 0);
        // The statement counts mismatches. Where the company's setting is 1 an anomaly must name
        // half A or B, so a banda of 'AB' there would be counted; where it is 0, an 'A' or a 'B'
        // would be.
        QCOMPARE(count(*c, "SELECT count(*) FROM voran_pec.historico_anomalia h"
                           " JOIN voran_pec.registro_abate r ON r.id_registro_abate = h.id_registro_abate"
                           " JOIN voran_pec.parametros pr ON pr.codigo_empresa = r.codigo_empresa"
                           " WHERE (pr.utiliza_desclassificacao_banda = 1) <> (h.banda IN ('A', 'B'))"),
                 0);
        // Every chamber holding halves of the day was opened for that day.
        QCOMPARE(count(*c, "SELECT count(DISTINCT e.id_camara) FROM voran_pec.registro_abate r"
                           " JOIN voran_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"
                           " WHERE NOT EXISTS (SELECT 1 FROM voran_pec.historico_abertura_camara h"
                           "                    WHERE h.id_camara = e.id_camara AND h.data_abate = r.data_abate)"),
                 0);
        // The check above finds chambers that lack an opening; this one compares the number of
        // openings of the day with the number write reported.
        QCOMPARE(count(*c, "SELECT count(*) FROM voran_pec.historico_abertura_camara WHERE data_abate = '2024-03-05'"),
                 summary.openings);
        // The traced count the report reads equals what was written.
        QCOMPARE(count(*c, "SELECT sum(voran_pec.pkg_ordem_compra_gado.total_abatido_rastreado(l.id_linha_producao, '2024-03-05'))"
                           " FROM voran_pcp.linha_producao l"),
                 summary.traced);
        // An animal may go untraced, so the traced count can be lower than the number written but
        // not higher.
        QVERIFY(summary.traced <= animals);
        // The role can be enabled as the session set-up does it (with the deployment's
        // password where the engine asks for one).
        Query role(*c);
        role.setSql(c->dialect().text().enableRoleStatement());
        // The parameter is set only if this engine's statement has it, so one piece of code serves
        // both kinds of engine.
        if (role.paramNames().contains(QLatin1String("SENHA")))
            role.setParam(QStringLiteral("senha"), TestDatabase::rolePassword());
        role.execute();
    }

    // The line list shows descriptions only: every line a user may choose, of any
    // company, reads differently.
    void linesCanBeToldApart()
    {
        TestDatabase db;
        auto c = db.connection();
        schema::DemoPlantOptions options;
        options.animals = 5;
        options.date = QDate(2024, 3, 5);
        options.rolePassword = TestDatabase::rolePassword();
        schema::DemoPlant(options).write(*c);
        // Both counts share this condition, so the total and the distinct number are taken over
        // the same lines.
        const char *choosable = " FROM voran_pcp.linha_producao WHERE ativa = 1 AND tipo_processo = 'M'";
        const int lines = count(*c, qPrintable(QStringLiteral("SELECT count(*)") + QLatin1String(choosable)));
        // With one line or none the comparison below would hold whatever the descriptions were.
        QVERIFY(lines >= 3);
        // DISTINCT leaves nulls out, so a line without a description makes the counts differ just
        // as a repeated description does.
        QCOMPARE(count(*c, qPrintable(QStringLiteral("SELECT count(DISTINCT descricao)") + QLatin1String(choosable))),
                 lines);
    }

    void refusesUnusableOptions_data()
    {
        QTest::addColumn<int>("animals");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error"); // empty: written
        QTest::newRow("no animals") << 0 << "x" << "A quantidade de animais deve estar entre 1 e 200000.";
        // A server enables the role by membership: no password is needed there.
        QTest::newRow("no password") << 5 << ""
                                     << (TestDatabase::engineUnderTest() == Engine::SQLite
                                             ? "A senha do papel do banco de dados não foi informada."
                                             : "");
    }
    void refusesUnusableOptions()
    {
        QFETCH(int, animals);
        QFETCH(QString, password);
        QFETCH(QString, error);
        TestDatabase db;
        auto c = db.connection();
        schema::DemoPlantOptions options;
        options.animals = animals;
        options.date = QDate(2024, 3, 5);
        options.rolePassword = password;
        // write either returns, which suits a row without an error text, or throws base::Error,
        // whose whole message must equal the row's text.
        try {
            schema::DemoPlant(options).write(*c);
            QVERIFY2(error.isEmpty(), "written");
        } catch (const base::Error &e) {
            QCOMPARE(e.message(), error);
        }
    }

private:
    // Reads the first column of the first row as an int, with null read as 0. The text is used
    // only during the call, since callers may pass qPrintable of a temporary that is gone when
    // their expression ends.
    static int count(Connection &c, const char *sql)
    {
        Query q(c);
        q.setSql(QString::fromUtf8(sql));
        return q.open().value(0).toInt();
    }
};

// No window system is needed. The moc output is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(tst_DemoPlant)
#include "tst_demoplant.moc"
