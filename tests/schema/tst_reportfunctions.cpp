/*
 * Calls the report's SQL functions on a plant small enough to work out each answer by hand.
 * initTestCase fills one database that all tests share and opens the main connection; on SQLite it
 * also opens a second one with the reference functions. Most expectations pass through compare,
 * which runs a call on both sessions, so the two ways of computing a result are held to the same
 * answer. resultsFollowTheData changes the shared rows between calls and puts them back before it
 * ends.
 */
#include "TestDatabase.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "session/HostDatabase.h"
#include "session/SqliteFunctions.h"

#include <QtTest>

using namespace data;

// The report's package functions on a small plant: two lines, a few animals,
// anomalies at control points before, at and after the chamber. On SQLite every call
// also runs on a session whose functions run their statements alone: the quick
// readings the module takes must give what the statements give.
class tst_ReportFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_db.createReferenceSchema();
        const QDate day(2024, 3, 5);
        m_db.insert(QStringLiteral("voran_pec.pecuarista"), {"id_pecuarista", "nome"}, {{1, "Ana Souza"}});
        m_db.insert(QStringLiteral("voran_pec.propriedade_rural"), {"id_propriedade_rural", "id_pecuarista", "nome"},
                    {{1, 1, "Fazenda Boa Vista"}});
        m_db.insert(QStringLiteral("voran_pec.ordem_compra_gado"),
                    {"id_ordem_compra_gado", "codigo_empresa", "id_linha_producao", "id_pecuarista", "id_propriedade_rural"},
                    {{1, 1, 1, 1, 1}, {2, 1, 2, QVariant(), QVariant()}});
        m_db.insert(QStringLiteral("voran_pec.lote_abate"), {"id_lote_abate", "id_ordem_compra_gado", "sequencia", "data"},
                    {{100, 1, 1, day}, {101, 2, 2, day}});
        // Only document 2 is declassified. Animal 11 points to it and so drops out of the traced
        // count.
        m_db.insert(QStringLiteral("voran_pec.dia"), {"id_dia", "numero_dia", "desclassificado"},
                    {{1, 1001, 0}, {2, 1002, 1}, {3, 1003, 0}, {4, 1004, 0}, {5, 1005, 0}});
        // 10, 15: traced on line 1; 11: document declassified; 12: no document;
        // 13: line 2; 14: line 1, the next day.
        m_db.insert(QStringLiteral("voran_pec.registro_abate"),
                    {"id_registro_abate", "codigo_empresa", "data_abate", "sequencia_abate", "id_lote_abate", "id_dia", "ph", "ph_b"},
                    {{10, 1, day, 1, 100, 1, 5.70, 5.95},
                     {11, 1, day, 2, 100, 2, 5.50, QVariant()},
                     {12, 1, day, 3, 100, QVariant(), 5.90, QVariant()},
                     {13, 1, day, 4, 101, 3, 5.60, QVariant()},
                     {14, 1, day.addDays(1), 1, 100, 4, QVariant(), QVariant()},
                     {15, 1, day, 5, 100, 5, 6.10, 6.10}});
        // The order numbers decide what lies before or after a point: DIF with 5 is before CAM
        // with 7, and EXP with 8 is after it. The point XXX, used by one anomaly below, is left
        // out on purpose.
        m_db.insert(QStringLiteral("voran_pec.ponto_controle"), {"ponto_controle", "descricao", "ordem"},
                    {{"ESF", "Esfola", 2}, {"DIF", "Inspeção final", 5}, {"CAM", "Câmara", 7}, {"EXP", "Expedição", 8}});
        // Code 12 is recorded twice at CAM on half A of animal 10, to show that a list names a
        // code once. The results differ between LB and NR or NE, so that the filter on them has
        // something to remove.
        m_db.insert(QStringLiteral("voran_pec.historico_anomalia"),
                    {"id_historico_anomalia", "id_registro_abate", "ponto_controle", "banda", "codigo_anomalia",
                     "resultado_classificacao"},
                    {{1, 10, "CAM", "A", 12, "LB"},
                     {2, 10, "CAM", "A", 3, "NR"},
                     {3, 10, "CAM", "A", 12, "LB"},
                     {4, 10, "CAM", "B", 7, "NR"},
                     {5, 10, "DIF", "A", 5, "LB"},
                     {6, 10, "EXP", "A", 9, "LB"},
                     {7, 10, "EXP", "A", 8, "NR"},
                     {8, 11, "XXX", "B", 4, "NR"},
                     {9, 13, "DIF", "A", 5, "NE"}});
        // The list order follows prioridade: UE, CHI, MI. OLD is inactive, although its limit of
        // 7.00 would admit every animal here, and CONS has another tipo_destino; neither may show
        // up in a result.
        m_db.insert(QStringLiteral("voran_pec.destino_abate"),
                    {"id_destino_abate", "sigla", "descricao", "tipo_destino", "prioridade", "limite_ph", "ativo"},
                    {{1, "UE", "União Europeia", "P", 1, 5.80, 1},
                     {2, "CHI", "China", "P", 2, 6.00, 1},
                     {3, "MI", "Mercado Interno", "P", 9, QVariant(), 1},
                     {4, "OLD", "Inativo", "P", 3, 7.00, 0},
                     {5, "CONS", "Conserva", "I", 5, QVariant(), 1}});
        m_conn = m_db.connection();
        // Dates written day/month/year read as the module's sessions read them.
        Query nls(*m_conn);
        nls.setSql(QStringLiteral("SELECT voran.set_nls_parameters() FROM dual"));
        nls.execute();
        if (m_db.engine() == Engine::SQLite) {
            // This session opens the same database as the main one, so both see the same committed
            // rows. The hook is added before the first statement, so the reference functions are
            // in place from the start.
            m_reference = std::make_unique<Connection>();
            m_reference->setHostNames(session::hostNames());
            m_reference->setDatabase(m_db.database());
            m_reference->addOpenHook(session::installSqliteReferenceFunctions);
            // The date setting belongs to a session, so the second connection needs its own call.
            Query referenceNls(*m_reference);
            referenceNls.setSql(QStringLiteral("SELECT voran.set_nls_parameters() FROM dual"));
            referenceNls.execute();
        }
    }
    // Lets go of both connections while the database they use still exists.
    void cleanupTestCase()
    {
        m_reference.reset();
        m_conn.reset();
    }

    void tracedAnimalsPerLineAndDate_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<int>("expected");
        QTest::newRow("line 1") << 1 << QVariant(QDate(2024, 3, 5)) << 2;
        QTest::newRow("date as midnight date-time") << 1 << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << 2;
        QTest::newRow("line 2") << 2 << QVariant(QDate(2024, 3, 5)) << 1;
        // Animal 14 belongs to a lot dated the day before, so the count must go by the animal's
        // own slaughter date.
        QTest::newRow("next day") << 1 << QVariant(QDate(2024, 3, 6)) << 1;
        QTest::newRow("no slaughter") << 3 << QVariant(QDate(2024, 3, 5)) << 0;
    }
    void tracedAnimalsPerLineAndDate()
    {
        QFETCH(int, line);
        QFETCH(QVariant, date);
        QFETCH(int, expected);
        Query q(*m_conn);
        // As the report calls it: once per row, with the line as a floating-point number.
        q.setSql(QStringLiteral("SELECT VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE) AS t"
                                " FROM voran_pec.registro_abate"));
        q.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), double(line));
        q.setParam(QStringLiteral("DATA_ABATE"), date);
        DataSet ds = q.open();
        // The table only supplies rows here: its six animals make the statement return the same
        // call's result six times, and each one must be right.
        QCOMPARE(ds.recordCount(), 6);
        for (ds.first(); !ds.eof(); ds.next())
            QCOMPARE(ds.value(0).toInt(), expected);
    }

    void conformingDestinationsOfAHalf_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QVariant>("expected");
        // A pH of 5.70 is within 5.80 and 6.00. This half has NR anomalies at CAM and EXP, yet
        // keeps all destinations, so only those before the chamber count against it.
        QTest::newRow("A within every limit") << 10 << "A" << QVariant("UE,CHI,MI");
        // Half B reads 5.95, which is over the 5.80 of UE but within the 6.00 of CHI.
        QTest::newRow("B over the first limit") << 10 << "B" << QVariant("CHI,MI");
        QTest::newRow("whole carcass takes the higher pH") << 10 << "AB" << QVariant("CHI,MI");
        // Animal 12 has no ph_b, so the 5.90 of half A is used and rules out UE alone.
        QTest::newRow("B without reading takes A's") << 12 << "B" << QVariant("CHI,MI");
        // XXX has no order number and is treated as lying before the chamber. The pH of 5.50 would
        // admit every destination, so it is the anomaly that leaves only MI, which has no limit.
        QTest::newRow("non-conforming at an unlisted point") << 11 << "B" << QVariant("MI");
        QTest::newRow("conforming other half") << 11 << "A" << QVariant("UE,CHI,MI");
        QTest::newRow("non-conforming before the chamber") << 13 << "A" << QVariant("MI");
        // Without a reading no limit can be met, so only a destination without one remains.
        QTest::newRow("no pH reading") << 14 << "A" << QVariant("MI");
        // An unknown register gives null, not the destinations without a limit.
        QTest::newRow("unknown register") << 99 << "A" << QVariant();
    }
    void conformingDestinationsOfAHalf()
    {
        QFETCH(int, id);
        QFETCH(QString, band);
        QFETCH(QVariant, expected);
        // The band is written into the call as a literal, while the id stays a bound parameter.
        compare(QStringLiteral("VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(:id, '%1')").arg(band), id, expected);
    }

    void anomalyCodesAtAndAfterAPoint_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("expected");
        // After the point come two switches and the half. The first switch keeps only NR and NE
        // results; the second adds the earlier points here and, in the other function, the point
        // itself.
        const QString at = QStringLiteral("VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(:id, %1)");
        const QString after = QStringLiteral("VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(:id, %1)");
        // The stored codes are 12, 3 and 12. They come back once each and in number order; sorted
        // as text, 12 would stand before 3.
        QTest::newRow("at the chamber, each code once") << at.arg("'CAM', 0, 0, 'A'") << 10 << QVariant("3,12");
        QTest::newRow("at the chamber, NR and NE only") << at.arg("'CAM', 1, 0, 'A'") << 10 << QVariant("3");
        // DIF lies before CAM and adds its code 5 between 3 and 12.
        QTest::newRow("at and before the chamber") << at.arg("'CAM', 0, 1, 'A'") << 10 << QVariant("3,5,12");
        QTest::newRow("other half") << at.arg("'CAM', 0, 0, 'B'") << 10 << QVariant("7");
        // Anomalies are stored for half A or B, so 'AB' matches none and the result is null.
        QTest::newRow("whole carcass has none") << at.arg("'CAM', 0, 0, 'AB'") << 10 << QVariant();
        QTest::newRow("after the chamber") << after.arg("'CAM', 0, 0, 'A'") << 10 << QVariant("8,9");
        QTest::newRow("the chamber and after") << after.arg("'CAM', 0, 1, 'A'") << 10 << QVariant("3,8,9,12");
        QTest::newRow("after, NR and NE only") << after.arg("'CAM', 1, 0, 'A'") << 10 << QVariant("8");
        // A point without an order number does not count as after the chamber, so the anomaly at
        // XXX stays out even with the chamber itself included.
        QTest::newRow("unlisted point is before all") << after.arg("'CAM', 0, 1, 'B'") << 11 << QVariant();
    }
    void anomalyCodesAtAndAfterAPoint()
    {
        QFETCH(QString, call);
        QFETCH(int, id);
        QFETCH(QVariant, expected);
        compare(call, id, expected);
    }

    void cattleOwnerAndFarmOfALot_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("expected");
        const QString owner = QStringLiteral("voran_pec.pkg_lote_abate.nome_pecuarista_lote(:id)");
        const QString farm = QStringLiteral("voran_pec.pkg_lote_abate.propriedade_rural_lote(:id)");
        QTest::newRow("owner") << owner << 100 << QVariant("Ana Souza");
        QTest::newRow("farm") << farm << 100 << QVariant("Fazenda Boa Vista");
        // Lot 101 exists, but its order names no owner: the result is null, as for a lot that does
        // not exist.
        QTest::newRow("order without owner") << owner << 101 << QVariant();
        QTest::newRow("unknown lot") << farm << 999 << QVariant();
    }
    void cattleOwnerAndFarmOfALot()
    {
        QFETCH(QString, call);
        QFETCH(int, id);
        QFETCH(QVariant, expected);
        compare(call, id, expected);
    }

    void lotLookupDescriptionReadsAsWritten()
    {
        Query q(*m_conn);
        // Joining with || gives null as soon as one part is null, so the whole text appears only
        // if both functions find a name. The condition picks lot 100.
        q.setSql(QStringLiteral("SELECT '( '||l.sequencia||' )'||voran_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)"
                                "||' - '||voran_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) AS d"
                                " FROM voran_pec.lote_abate l WHERE l.data = '2024-03-05' AND l.sequencia = 1"));
        QCOMPARE(q.open().value(0).toString(), QStringLiteral("( 1 )Ana Souza - Fazenda Boa Vista"));
    }

    // The same call after the data changed: on this session, on another one, and
    // inside a transaction that is then rolled back.
    void resultsFollowTheData()
    {
        const QString call = QStringLiteral("VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(:id, 'A')");
        const auto setPh = [](Connection &c, const QVariant &ph) {
            Query q(c);
            q.setSql(QStringLiteral("UPDATE voran_pec.registro_abate SET ph = :ph WHERE id_registro_abate = 12"));
            q.setParam(QStringLiteral("ph"), ph);
            q.execute();
        };
        // The call is made once before the data changes, so a result kept from here would show up
        // as a wrong answer below. Animal 12 starts with a pH of 5.90.
        compare(call, 12, QStringLiteral("CHI,MI"));
        setPh(*m_conn, 5.70);
        compare(call, 12, QStringLiteral("UE,CHI,MI"));

        const std::unique_ptr<Connection> other = m_db.connection();
        // The change comes from another connection: 6.20 is over both limits, and the main session
        // must notice it without having written anything itself.
        setPh(*other, 6.20);
        compare(call, 12, QStringLiteral("MI"));

        m_conn->executeRaw(QStringLiteral("BEGIN"));
        setPh(*m_conn, 5.70);
        compareOn(*m_conn, call, 12, QStringLiteral("UE,CHI,MI")); // not committed: this session only
        m_conn->executeRaw(QStringLiteral("ROLLBACK"));
        // The rollback brings back 6.20, so the result seen inside the transaction must not
        // outlive it.
        compare(call, 12, QStringLiteral("MI"));

        // Puts back the pH that initTestCase inserted.
        setPh(*other, 5.90);
        compare(call, 12, QStringLiteral("CHI,MI"));

        // the destinations and the control points' order follow the data too
        const QString atAndBefore =
            QStringLiteral("VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(:id, 'CAM', 0, 1, 'A')");
        compare(atAndBefore, 10, QStringLiteral("3,5,12"));
        const auto change = [&other](const QString &sql) {
            Query q(*other);
            q.setSql(sql);
            q.execute();
        };
        change(QStringLiteral("UPDATE voran_pec.destino_abate SET ativo = 0 WHERE sigla = 'CHI'"));
        // With order 4 the chamber comes before DIF, which has 5. Code 5 then no longer lies at or
        // before the chamber, and 3,5,12 becomes 3,12.
        change(QStringLiteral("UPDATE voran_pec.ponto_controle SET ordem = 4 WHERE ponto_controle = 'CAM'"));
        compare(call, 12, QStringLiteral("MI"));
        compare(atAndBefore, 10, QStringLiteral("3,12"));
        // The shared rows are set back to their first values, and the two calls must follow this
        // change as well.
        change(QStringLiteral("UPDATE voran_pec.destino_abate SET ativo = 1 WHERE sigla = 'CHI'"));
        change(QStringLiteral("UPDATE voran_pec.ponto_controle SET ordem = 7 WHERE ponto_controle = 'CAM'"));
        compare(call, 12, QStringLiteral("CHI,MI"));
        compare(atAndBefore, 10, QStringLiteral("3,5,12"));
    }

private:
    // Null is checked apart from the text, because a null value also converts to an empty string
    // and the two would look alike. The call has to name its parameter :id.
    static void compareOn(Connection &c, const QString &call, int id, const QVariant &expected)
    {
        Query q(c);
        q.setSql(QStringLiteral("SELECT %1 AS v FROM dual").arg(call));
        q.setParam(QStringLiteral("id"), id);
        const QVariant v = q.open().value(0);
        QCOMPARE(v.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(v.toString(), expected.toString());
    }
    // On the test's session and, on SQLite, on the reference one.
    void compare(const QString &call, int id, const QVariant &expected)
    {
        compareOn(*m_conn, call, id, expected);
        // A failed QCOMPARE returns only from compareOn, so the test's state is asked before the
        // second run; otherwise one wrong result could be reported twice.
        if (m_reference && !QTest::currentTestFailed())
            compareOn(*m_reference, call, id, expected);
    }

    // Declared ahead of the connections, so that it is destroyed after them.
    TestDatabase m_db;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<Connection> m_reference; // SQLite: the functions' statements alone
};

QTEST_GUILESS_MAIN(tst_ReportFunctions)
#include "tst_reportfunctions.moc"
