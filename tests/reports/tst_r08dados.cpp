// The R08 report's data sets on a small plant day: what each statement returns row
// for row, the filters, the summary's chamber condition and the legend keys.
#include "R08Fixture.h"
#include "TestDatabase.h"
#include "VerifySql.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "reports/r08/R08Command.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using r08::R08Command;
using r08::R08Parametros;

namespace {

// "field=value|field=value" for each row of a data set, in its order.
QStringList linhas(data::DataSet &ds, const QStringList &campos)
{
    QStringList out;
    // The walk moves the data set's own cursor and ends past the last row, so a caller that reads
    // a field afterwards has to position it again with first(), next to a row, or moveTo().
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList valores;
        for (const QString &c : campos) {
            const QVariant v = ds.value(c);
            // A null is written as the word null, which keeps it apart from an empty string in the
            // expected texts.
            valores << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        out << valores.join(QLatin1Char('|'));
    }
    return out;
}

// Takes the list by value, so the caller's list keeps its order. The sort compares text, not
// numbers: "12 - Câmara Doze" comes before "3 - Câmara Três", and expected lists compared through
// this function have to be written in that order.
QStringList ordenadas(QStringList l)
{
    l.sort();
    return l;
}

R08Parametros parametros(double linha = 10, const QString &destinos = {}, const QString &lotes = {},
                         const QString &camaras = {}, bool sequestro = false)
{
    R08Parametros p;
    p.idLinhaProducao = linha;
    p.dataAbate = R08Fixture::dia();
    p.destinos = destinos;
    p.lotes = lotes;
    p.camaras = camaras;
    p.incluirCamaraSequestro = sequestro;
    return p;
}

} // namespace

// Runs R08Command against one test database that lives as long as the test object, with a new
// connection and command for each test and each data row. A typical test calls executa(), which
// fills the data sets behind dados() and the filter texts behind campos(), then compares whole
// rows as joined text. Some tests also look at the scratch table the filters and legends go
// through. Most expected numbers depend on the fixture's few animals, so a new fixture row can
// change many of them at once.
class tst_R08Dados : public QObject
{
    Q_OBJECT

private:
    // The values under one scratch key, sorted.
    QStringList chave(int c)
    {
        // Numeric keys are read from numero and text keys from caracter; a row with neither shows
        // up as "null". The tests meet key 1 for chambers, 3 for destinations, 4 for lots, 5 for
        // the summary's classifications, 6 for its anomaly codes and 7 for its status codes. The
        // read goes through the command's own connection.
        data::Query q(*m_conexao);
        q.setSql(QStringLiteral("SELECT COALESCE(CAST(numero AS VARCHAR(20)), caracter) v FROM voran.clausula_in "
                                "WHERE chave = :c"));
        q.setParam(QStringLiteral("c"), c);
        data::DataSet ds = q.open();
        return ordenadas(linhas(ds, {QStringLiteral("v")}));
    }

    // The declaration order matters: members are destroyed in reverse, so the command goes before
    // the connection it was built on, and the connection before the database.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<data::Connection> m_conexao;
    std::unique_ptr<R08Command> m_cmd;

private Q_SLOTS:
    void initTestCase()
    {
        // The fixture is created once and shared, so a test that inserts rows must remove them
        // again or the later tests count them.
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
    }

    void init()
    {
        // The command is built from a reference to the connection, so the connection has to be
        // there first.
        m_conexao = R08Fixture::conecta(*m_db);
        m_cmd = std::make_unique<R08Command>(*m_conexao);
    }

    void cleanup()
    {
        // Reverse of init(): the command is dropped while the connection it refers to still
        // exists.
        m_cmd.reset();
        m_conexao.reset();
    }

    void linhasDeProducaoEParametrosDaEmpresa()
    {
        // The returned id is that of the first row in the list checked below.
        QCOMPARE(m_cmd->abreLinhasProducao(), std::optional<double>(10));
        // Active slaughter lines only, the session company's first.
        QCOMPARE(linhas(m_cmd->dados().cds_LinhaProducao, {QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("CAMPO_ORDEM")}),
                 QStringList({QStringLiteral("10|1"), QStringLiteral("20|2")}));
        QCOMPARE(m_cmd->campos().ImprimiDataEmissao, true);
        QCOMPARE(m_cmd->campos().considerar_carcaca_A_AB, 1);

        // Choosing company 2's line reads its emission setting only.
        QVERIFY(m_cmd->escolheLinha(20));
        QCOMPARE(m_cmd->dados().cds_LinhaProducao.value(QStringLiteral("CODIGO_EMPRESA")).toInt(), 2);
        QCOMPARE(m_cmd->campos().ImprimiDataEmissao, false);
        QCOMPARE(m_cmd->campos().considerar_carcaca_A_AB, 1);
        QVERIFY(!m_cmd->escolheLinha(11));
    }

    void mestre_data()
    {
        QTest::addColumn<QString>("destinos");
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<QString>("camaras");
        QTest::addColumn<bool>("sequestro");
        QTest::addColumn<QStringList>("camarasETotais");
        QTest::addColumn<QString>("descricaoFiltroCamara");

        const QString todas = QStringLiteral("<Todas>");
        // Expected rows are chamber number and count of halves. Chamber 12 holds four: both sides
        // of the animals with sequence 5 and 3.
        QTest::newRow("sem filtros") << QString() << QString() << QString() << false
                                     << QStringList({QStringLiteral("3|4"), QStringLiteral("12|4")}) << todas;
        QTest::newRow("com sequestro") << QString() << QString() << QString() << true
                                       << QStringList({QStringLiteral("3|4"), QStringLiteral("7|2"), QStringLiteral("12|4")}) << todas;
        // Three of chamber 12's four halves are classified UE; side A of sequence 3 is MI and
        // drops out of the count, so the total follows the filter.
        QTest::newRow("destino UE") << QStringLiteral("UE") << QString() << QString() << false
                                    << QStringList({QStringLiteral("3|4"), QStringLiteral("12|3")}) << todas;
        // Destinations are matched as typed. The trailing blank makes "UE " a different value from
        // UE, which leaves the master empty.
        QTest::newRow("destino com branco no fim") << QStringLiteral("UE ") << QString() << QString() << false
                                                   << QStringList() << todas;
        // The line holding only blanks is skipped and does not become a third destination. MI
        // leaves one half in chamber 12 and CN two in quarantine chamber 7, which appears because
        // the option is on.
        QTest::newRow("dois destinos e linha vazia") << QStringLiteral("MI\n  \nCN") << QString() << QString() << true
                                                     << QStringList({QStringLiteral("7|2"), QStringLiteral("12|1")}) << todas;
        QTest::newRow("lote 2") << QString() << QStringLiteral("2") << QString() << false
                                << QStringList({QStringLiteral("12|2")}) << todas;
        // A lot is converted to an integer and a blank in front is accepted, unlike for
        // destinations. A blank behind it is an error, as leituraDosQuadrosDeFiltro() checks.
        QTest::newRow("lote com espaço à frente") << QString() << QStringLiteral(" 2") << QString() << false
                                                  << QStringList({QStringLiteral("12|2")}) << todas;
        QTest::newRow("câmara 3") << QString() << QString() << QStringLiteral("3") << false
                                  << QStringList({QStringLiteral("3|4")}) << QStringLiteral("3");
        // Naming the quarantine chamber in the filter does not bring it in; the option must be on
        // as well.
        QTest::newRow("câmara de sequestro sem a opção") << QString() << QString() << QStringLiteral("7") << false
                                                         << QStringList() << QStringLiteral("7");
        // The option covers quarantine only, so inactive chamber 9 stays out even when it is named
        // and the option is on.
        QTest::newRow("câmara desativada") << QString() << QString() << QStringLiteral("9") << true
                                           << QStringList() << QStringLiteral("9");
    }

    void mestre()
    {
        QFETCH(QString, destinos);
        QFETCH(QString, lotes);
        QFETCH(QString, camaras);
        QFETCH(bool, sequestro);
        QFETCH(QStringList, camarasETotais);
        QFETCH(QString, descricaoFiltroCamara);

        R08Command::Resultado resultado{};
        R08_VERIFY_SQL(resultado = m_cmd->executa(parametros(10, destinos, lotes, camaras, sequestro)));
        data::DataSet &mestre = m_cmd->dados().cds_Relatorio;
        QCOMPARE(linhas(mestre, {QStringLiteral("NUMERO_CAMARA"), QStringLiteral("TOTAL_CAMARA")}), camarasETotais);
        // The result follows the master: no master row means SemDados, whatever the filter that
        // emptied it.
        QCOMPARE(resultado, camarasETotais.isEmpty() ? R08Command::Resultado::SemDados
                                                     : R08Command::Resultado::ComDados);
        // The filter description is repeated on each master row, so it is checked row by row; an
        // empty master has no row to carry it.
        for (mestre.first(); !mestre.eof(); mestre.next())
            QCOMPARE(mestre.value(QStringLiteral("DESCRICAOFILTROCAMARA")).toString(), descricaoFiltroCamara);
    }

    void colunasDoMestre()
    {
        QCOMPARE(m_cmd->executa(parametros()), R08Command::Resultado::ComDados);
        data::DataSet &m = m_cmd->dados().cds_Relatorio;
        m.first();
        QCOMPARE(m.value(QStringLiteral("CAMARA")).toString(), QStringLiteral("3 - Câmara Três"));
        QCOMPARE(m.value(QStringLiteral("SIF")).toString(),
                 QStringLiteral("Serviço de Inspeção Federal - 1234 - Campo Verde-MS"));
        QCOMPARE(m.value(QStringLiteral("DESCRICAO_LINHA")).toString(), QStringLiteral("10 - Abate Bovinos"));
        QCOMPARE(m.value(QStringLiteral("DESC_MATURACAO")).toString(), QStringLiteral("MATURAÇÃO"));
        QCOMPARE(m.value(QStringLiteral("DATA_FECHAMENTO_CAMARA")).toDateTime(), R08Fixture::fechamentoCamara3());
        // For a closed chamber DATA is the closing time itself. The open chamber further down has
        // no closing time and yet a DATA, of which only the validity is checked.
        QCOMPARE(m.value(QStringLiteral("DATA")).toDateTime(), R08Fixture::fechamentoCamara3());
        QCOMPARE(m.value(QStringLiteral("DATA_ABATE")).toDateTime().date(), R08Fixture::dia());
        QCOMPARE(m.value(QStringLiteral("ID_LINHA_PRODUCAO")).toInt(), 10);
        QVERIFY(!m.value(QStringLiteral("USUARIO")).toString().isEmpty());
        // Moves on to chamber 12, the second master row.
        m.next();
        // A chamber without an opening record that day: no maturation, still open.
        QCOMPARE(m.value(QStringLiteral("DESC_MATURACAO")).toString(), QStringLiteral("SEM MATURAÇÃO"));
        QVERIFY(m.isNull(QStringLiteral("DATA_FECHAMENTO_CAMARA")));
        QVERIFY(m.value(QStringLiteral("DATA")).toDateTime().isValid());
    }

    void carcacasSemFiltros()
    {
        QCOMPARE(m_cmd->executa(parametros()), R08Command::Resultado::ComDados);
        data::DataSet &c = m_cmd->dados().cds_classificado;
        // Ordered by chamber, lot, sequence and band; the chamber itself is not
        // joined, so the quarantine and the inactive chamber's halves are here too.
        QCOMPARE(linhas(c, {QStringLiteral("ID_CAMARA"), QStringLiteral("SEQ_LOTE"), QStringLiteral("SEQUENCIA_ABATE"),
                            QStringLiteral("BANDA"), QStringLiteral("TIPO"), QStringLiteral("CLASSIFICACAO"),
                            QStringLiteral("STATUS"), QStringLiteral("ANOMALIAS"), QStringLiteral("TOTAL_CAMARA")}),
                 QStringList({
                     QStringLiteral("1|1|1|A|Carcaças Conforme|UE|UE,CN,MI|null|4"),
                     QStringLiteral("1|1|1|B|Carcaças Conforme|UE|UE,CN,MI|null|4"),
                     QStringLiteral("1|1|2|A|Carcaças não Conforme|UE|MI|3,7|4"),
                     QStringLiteral("1|1|2|B|Carcaças Conforme|UE|MI|null|4"),
                     QStringLiteral("2|1|5|A|Carcaças Conforme|UE|MI|null|4"),
                     QStringLiteral("2|1|5|B|Carcaças Conforme|UE|MI|null|4"),
                     QStringLiteral("2|2|3|A|Carcaças Conforme|MI|GRAX|null|4"),
                     QStringLiteral("2|2|3|B|Carcaças Conforme|UE|UE,CN,MI|null|4"),
                     QStringLiteral("3|2|4|A|Carcaças Conforme|CN|UE,CN,MI|null|2"),
                     QStringLiteral("3|2|4|B|Carcaças Conforme|CN|UE,CN,MI|null|2"),
                     QStringLiteral("4|1|6|A|Carcaças Conforme|UE|UE,CN,MI|null|2"),
                     QStringLiteral("4|1|6|B|Carcaças Conforme|UE|UE,CN,MI|null|2"),
                 }));
        // Day number, else the ear tag; the reason of a not-traced or declassified half.
        c.first();
        QCOMPARE(c.value(QStringLiteral("NUMERO_DIA")).toInt(), 501);
        QCOMPARE(c.value(QStringLiteral("GRAXARIA")).toInt(), 0);
        // moveTo() counts from zero, so this is the third row: side A of sequence 2, the one not
        // conforming half, with anomalies 3 and 7.
        c.moveTo(2);
        QCOMPARE(c.value(QStringLiteral("NUMERO_DIA")).toInt(), 9002);
        QCOMPARE(c.value(QStringLiteral("MOTIVO")).toString(), QStringLiteral("Hematoma"));
        // Seventh row: side A of sequence 3, whose status is GRAX. It is marked as declassified
        // although its TIPO is still Carcaças Conforme, so the two columns do not stand for each
        // other.
        c.moveTo(6);
        QCOMPARE(c.value(QStringLiteral("GRAXARIA")).toInt(), 1);
        QCOMPARE(c.value(QStringLiteral("DESCLASSIFICADO")).toInt(), 1);
        QCOMPARE(c.value(QStringLiteral("ID_DESTINO_ABATE")).toInt(), 3);
    }

    void lotesPorCamara()
    {
        QCOMPARE(m_cmd->executa(parametros()), R08Command::Resultado::ComDados);
        // Register 5 (no classification result) is the only one of lot 1 in chamber
        // 12 (id 2): that lot is not listed there, though its halves are.
        QCOMPARE(linhas(m_cmd->dados().cds_lotes, {QStringLiteral("ID_CAMARA"), QStringLiteral("LOTE")}),
                 QStringList({QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("3|2"), QStringLiteral("4|1")}));

        // The destination filter judges the final classification here: register 3's
        // side A went to MI in the chamber but its lot was bought for CN.
        QCOMPARE(m_cmd->executa(parametros(10, QStringLiteral("UE"))), R08Command::Resultado::ComDados);
        QCOMPARE(linhas(m_cmd->dados().cds_lotes, {QStringLiteral("ID_CAMARA"), QStringLiteral("LOTE")}),
                 QStringList({QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("4|1")}));
        // The lot list is empty for MI, yet the command reports data, because the master still has
        // chamber 12 with the one half classified MI. ComDados therefore does not promise rows in
        // cds_lotes.
        QCOMPARE(m_cmd->executa(parametros(10, QStringLiteral("MI"))), R08Command::Resultado::ComDados);
        QCOMPARE(linhas(m_cmd->dados().cds_lotes, {QStringLiteral("ID_CAMARA"), QStringLiteral("LOTE")}),
                 QStringList());
    }

    void filtrosNasCarcacas()
    {
        QCOMPARE(m_cmd->executa(parametros(10, QStringLiteral("MI\nCN"), QStringLiteral("2"))),
                 R08Command::Resultado::ComDados);
        // TOTAL_CAMARA counts what the filters leave: chamber id 2 falls from four halves to one.
        // Chamber id 3 is listed although the quarantine option is off, since that option does not
        // act on this data set.
        QCOMPARE(linhas(m_cmd->dados().cds_classificado,
                        {QStringLiteral("ID_CAMARA"), QStringLiteral("SEQUENCIA_ABATE"), QStringLiteral("BANDA"),
                         QStringLiteral("TOTAL_CAMARA")}),
                 QStringList({QStringLiteral("2|3|A|1"), QStringLiteral("3|4|A|2"), QStringLiteral("3|4|B|2")}));
        // The box's lines come back joined with a comma and a blank for display, and the flags
        // below turn to 1 when their box holds a value.
        QCOMPARE(m_cmd->campos().listaProcedenciaFiltro, QStringLiteral("MI, CN"));
        QCOMPARE(m_cmd->campos().listaLoteFiltro, QStringLiteral("2"));
        QCOMPARE(m_cmd->campos().filtrarProcedencia, qint16(1));
        QCOMPARE(m_cmd->campos().filtrarLote, qint16(1));
    }

    void empresaSemClassificacaoPorBanda()
    {
        QCOMPARE(m_cmd->executa(parametros(20)), R08Command::Resultado::ComDados);
        // The master counts both halves of each animal, side B falling back to side
        // A's address; every other data set holds side A only, band AB.
        QCOMPARE(linhas(m_cmd->dados().cds_Relatorio, {QStringLiteral("NUMERO_CAMARA"), QStringLiteral("TOTAL_CAMARA"),
                                                       QStringLiteral("SIF")}),
                 QStringList({QStringLiteral("21|4|Serviço de Inspeção Federal - 999 - Planta Norte")}));
        // Two animals make two rows here and a total of 2, against the 4 halves in the master for
        // the same chamber. Code that compares the two totals has to allow for this company
        // setting.
        QCOMPARE(linhas(m_cmd->dados().cds_classificado,
                        {QStringLiteral("SEQUENCIA_ABATE"), QStringLiteral("BANDA"), QStringLiteral("TIPO"),
                         QStringLiteral("STATUS"), QStringLiteral("ANOMALIAS"), QStringLiteral("TOTAL_CAMARA")}),
                 QStringList({QStringLiteral("1|AB|Carcaças Conforme|UE,CN,MI|null|2"),
                              QStringLiteral("2|AB|Carcaças não Conforme|MI|12|2")}));
        QCOMPARE(linhas(m_cmd->dados().cds_lotes, {QStringLiteral("ID_CAMARA"), QStringLiteral("LOTE")}),
                 QStringList({QStringLiteral("5|1")}));
        // Each animal counts once in the summary too, one conforming and one not. The rows are
        // compared unsorted, so status MI before UE,CN,MI is part of the check.
        QCOMPARE(linhas(m_cmd->dados().cds_Resumo,
                        {QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("STATUS"),
                         QStringLiteral("CLASSIFICADOS"), QStringLiteral("DESCLASSIFICADOS"), QStringLiteral("TOTAL_CAMARA")}),
                 QStringList({QStringLiteral("MI|MI|0|1|1"), QStringLiteral("MI|UE,CN,MI|1|0|1")}));
    }

    void resumoELegendas()
    {
        QCOMPARE(m_cmd->executa(parametros()), R08Command::Resultado::ComDados);
        data::DataSet &r = m_cmd->dados().cds_Resumo;
        // Checked before linhas() moves the cursor: executa() has to hand the summary over with
        // recNo() at 0.
        QCOMPARE(r.recNo(), 0);
        // One row per chamber, classification, status and anomaly text, where TOTAL_CAMARA is the
        // sum of the two counts before it. DESCLASSIFICADOS counts halves that do not conform, not
        // the DESCLASSIFICADO mark of the carcass list: the GRAX half is counted under
        // CLASSIFICADOS. Each chamber's totals add up to the master's 4, for example 1 + 2 + 1 in
        // chamber 12, and chambers 7 and 9 are absent.
        QCOMPARE(ordenadas(linhas(r, {QStringLiteral("CAMARA"), QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"),
                                      QStringLiteral("STATUS"), QStringLiteral("ANOMALIAS"), QStringLiteral("CLASSIFICADOS"),
                                      QStringLiteral("DESCLASSIFICADOS"), QStringLiteral("TOTAL_CAMARA")})),
                 QStringList({
                     QStringLiteral("12 - Câmara Doze|MI|GRAX|null|1|0|1"),
                     QStringLiteral("12 - Câmara Doze|UE|MI|null|2|0|2"),
                     QStringLiteral("12 - Câmara Doze|UE|UE,CN,MI|null|1|0|1"),
                     QStringLiteral("3 - Câmara Três|UE|MI|3,7|0|1|1"),
                     QStringLiteral("3 - Câmara Três|UE|MI|null|1|0|1"),
                     QStringLiteral("3 - Câmara Três|UE|UE,CN,MI|null|2|0|2"),
                 }));
        // Chamber 3 before chamber 12: sorted by the zero-padded chamber number.
        r.first();
        QCOMPARE(r.value(QStringLiteral("CAMARA")).toString(), QStringLiteral("3 - Câmara Três"));

        // The summary's classifications, and its anomaly and status texts split into
        // codes, each code once.
        QCOMPARE(chave(5), QStringList({QStringLiteral("MI"), QStringLiteral("UE")}));
        QCOMPARE(chave(6), QStringList({QStringLiteral("3"), QStringLiteral("7")}));
        QCOMPARE(chave(7), QStringList({QStringLiteral("CN"), QStringLiteral("GRAX"), QStringLiteral("MI"),
                                        QStringLiteral("UE")}));

        // The pH text keeps its "<= " in front even without a limit, as for MI, so the trailing
        // blank in the expected row is significant.
        QCOMPARE(ordenadas(linhas(m_cmd->dados().cds_Legenda, {QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"),
                                                              QStringLiteral("DESCRICAO"), QStringLiteral("PH")})),
                 QStringList({QStringLiteral("MI|MI - Mercado Interno|<= "),
                              QStringLiteral("UE|UE - União Europeia|<= 5.8")}));
        QCOMPARE(linhas(m_cmd->dados().cds_LegendaAnomalias, {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}),
                 QStringList({QStringLiteral("3|3 - Contusão"), QStringLiteral("7|7 - Hematoma")}));
        // This legend holds the codes found under key 7, a wider set than the classifications
        // above: CN and GRAX occur as statuses in the summary, but not as classifications.
        QCOMPARE(ordenadas(linhas(m_cmd->dados().cds_ConformePara,
                                  {QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("DESCRICAO")})),
                 QStringList({QStringLiteral("CN|CN - China"), QStringLiteral("GRAX|GRAX - GRAXARIA"),
                              QStringLiteral("MI|MI - Mercado Interno"), QStringLiteral("UE|UE - União Europeia")}));
    }

    // Register 10 belongs to another company than its line: the carcass list leaves
    // its halves out, the summary counts them (side A not conforming, side B as
    // register 1's). The rows are in the database's order: zero-padded chamber
    // number, classification, status, then anomalies with a null one first.
    void resumoComMetadesForaDaListaDeCarcacas_data()
    {
        QTest::addColumn<QString>("destinos");
        QTest::addColumn<QString>("camaras");
        QTest::addColumn<QStringList>("resumo");

        // Chamber 3's rows are the same with and without register 10, which lies in chamber 12.
        const QStringList camara3{QStringLiteral("3 - Câmara Três|UE|MI|null|1|0|1"),
                                  QStringLiteral("3 - Câmara Três|UE|MI|3,7|0|1|1"),
                                  QStringLiteral("3 - Câmara Três|UE|UE,CN,MI|null|2|0|2")};
        // Compared with resumoELegendas(), side A of register 10 adds the row with anomaly 7, and
        // side B raises the UE,CN,MI row from 1 to 2.
        QTest::newRow("sem filtros") << QString() << QString()
                                     << camara3 + QStringList{QStringLiteral("12 - Câmara Doze|MI|GRAX|null|1|0|1"),
                                                              QStringLiteral("12 - Câmara Doze|UE|MI|null|2|0|2"),
                                                              QStringLiteral("12 - Câmara Doze|UE|MI|7|0|1|1"),
                                                              QStringLiteral("12 - Câmara Doze|UE|UE,CN,MI|null|2|0|2")};
        QTest::newRow("câmara de fora") << QString() << QStringLiteral("3") << camara3;
        // Register 10 is counted under UE, so filtering by MI leaves only the GRAX half of
        // sequence 3.
        QTest::newRow("destino de fora") << QStringLiteral("MI") << QString()
                                         << QStringList{QStringLiteral("12 - Câmara Doze|MI|GRAX|null|1|0|1")};
    }
    void resumoComMetadesForaDaListaDeCarcacas()
    {
        QFETCH(QString, destinos);
        QFETCH(QString, camaras);
        QFETCH(QStringList, resumo);

        m_db->insert(QStringLiteral("voran_pec.registro_abate"),
                     {QStringLiteral("id_registro_abate"), QStringLiteral("codigo_empresa"), QStringLiteral("data_abate"),
                      QStringLiteral("sequencia_abate"), QStringLiteral("id_lote_abate"), QStringLiteral("numero_brinco"),
                      QStringLiteral("id_tipificacao"), QStringLiteral("id_tipificacao_b"),
                      QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("id_endereco_almoxarifado_b"),
                      QStringLiteral("resultado_classificacao"), QStringLiteral("ph"), QStringLiteral("ph_b")},
                     {{10, 2, R08Fixture::dia(), 7, 1, 9010, 1, 1, 102, 102, QStringLiteral("EX"), 5.5, 5.5}});
        // The anomaly is recorded for side A only. That splits the animal over two summary rows,
        // since side B keeps a null anomaly text.
        m_db->insert(QStringLiteral("voran_pec.historico_anomalia"),
                     {QStringLiteral("id_historico_anomalia"), QStringLiteral("id_registro_abate"),
                      QStringLiteral("ponto_controle"), QStringLiteral("banda"), QStringLiteral("codigo_anomalia"),
                      QStringLiteral("resultado_classificacao")},
                     {{5, 10, QStringLiteral("CAM"), QStringLiteral("A"), 7, QStringLiteral("NR")}});
        // A failing QCOMPARE returns from the test at once, so the removal hangs on scope exit.
        // Without it the next data row would insert register 10 again and later tests would count
        // it. The anomaly row goes first because it refers to the register.
        const auto remove = qScopeGuard([this] {
            m_db->exec(QStringLiteral("DELETE FROM voran_pec.historico_anomalia WHERE id_registro_abate = 10;\n"
                                      "DELETE FROM voran_pec.registro_abate WHERE id_registro_abate = 10"));
        });

        QCOMPARE(m_cmd->executa(parametros(10, destinos, {}, camaras)), R08Command::Resultado::ComDados);
        // Compared without sorting, so the order the database delivers is checked along with the
        // counts.
        QCOMPARE(linhas(m_cmd->dados().cds_Resumo,
                        {QStringLiteral("CAMARA"), QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("STATUS"),
                         QStringLiteral("ANOMALIAS"), QStringLiteral("CLASSIFICADOS"), QStringLiteral("DESCLASSIFICADOS"),
                         QStringLiteral("TOTAL_CAMARA")}),
                 resumo);
        // Guards the premise of the test: the animal is counted in the summary while its sequence
        // is missing from the carcass list, in each of the three cases.
        QVERIFY(!linhas(m_cmd->dados().cds_classificado, {QStringLiteral("SEQUENCIA_ABATE")}).contains(QStringLiteral("7")));
    }

    void condicaoDeCamarasNoResumo()
    {
        // The spy records each statement the connection reports as executed, with the SQL text as
        // the first argument, so the test sees the text as it was run and not only as it was
        // loaded.
        QSignalSpy executadas(m_conexao.get(), &data::Connection::executed);
        const auto textoDoResumo = [&executadas]() {
            for (const QList<QVariant> &args : executadas) {
                const QString sql = args.at(0).toString();
                // The summary is recognised by this run of column names; changing them in the
                // statement means changing them here. The first match is returned, so the spy must
                // be emptied before a later run can be examined.
                if (sql.contains(QLatin1String("CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS")))
                    return sql;
            }
            // An empty text would satisfy the checks for a count of 0, which is why each pair of
            // checks also expects a count of 1.
            return QString();
        };

        // The blank before 12 and the final line break leave no trace in the condition, which
        // reads 3,12 and replaces the marker in the statement.
        QCOMPARE(m_cmd->executa(parametros(10, {}, {}, QStringLiteral("3\n 12\n"))), R08Command::Resultado::ComDados);
        QCOMPARE(textoDoResumo().count(QLatin1String(" AND C.CODIGO_CAMARA IN ( 3,12 ) ")), 1);
        QCOMPARE(textoDoResumo().count(QLatin1String("/*FILTRO_ID_CAMARAS*/")), 0);
        const QString lista = m_cmd->dados().cds_Relatorio.value(QStringLiteral("DESCRICAOFILTROCAMARA")).toString();
        // The description may list the chambers in either order; only the condition in the summary
        // keeps the typed one.
        QVERIFY2(lista == QLatin1String("3,12") || lista == QLatin1String("12,3"), qPrintable(lista));

        QCOMPARE(m_cmd->executa(parametros(10, {}, {}, QStringLiteral("3"))), R08Command::Resultado::ComDados);
        // In text order chamber 12 would come before chamber 3, so finding chamber 3 first shows
        // that chamber 12 is gone.
        QCOMPARE(ordenadas(linhas(m_cmd->dados().cds_Resumo, {QStringLiteral("CAMARA")})).first(),
                 QStringLiteral("3 - Câmara Três"));
        QCOMPARE(m_cmd->dados().cds_Resumo.recordCount(), 3);

        // The next command without chambers starts again from the statement as loaded.
        executadas.clear();
        QCOMPARE(m_cmd->executa(parametros()), R08Command::Resultado::ComDados);
        QCOMPARE(textoDoResumo().count(QLatin1String("/*FILTRO_ID_CAMARAS*/")), 1);
        QCOMPARE(textoDoResumo().count(QLatin1String("C.CODIGO_CAMARA IN (")), 0);
        // Back to the six rows of both chambers, three each, after the three of chamber 3 alone.
        QCOMPARE(m_cmd->dados().cds_Resumo.recordCount(), 6);
        QCOMPARE(m_cmd->dados().Q_Resumo.sql(), m_cmd->dados().sqlResumoOriginal);
    }

    void chavesDasLegendas_data()
    {
        QTest::addColumn<QVariant>("anomalias");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QStringList>("chave6");
        QTest::addColumn<QStringList>("chave7");

        // The blank after a comma belongs to the separator and yields no item of its own. Expected
        // lists are in text order, hence 12 before 3.
        QTest::newRow("vírgula e branco") << QVariant(QStringLiteral("3, 12,7")) << QVariant(QStringLiteral("UE, CN"))
                                          << QStringList({QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("7")})
                                          << QStringList({QStringLiteral("CN"), QStringLiteral("UE")});
        QTest::newRow("só branco separa") << QVariant(QStringLiteral("3 7")) << QVariant(QStringLiteral("UE CN"))
                                          << QStringList({QStringLiteral("3"), QStringLiteral("7")})
                                          << QStringList({QStringLiteral("CN"), QStringLiteral("UE")});
        // A piece left at the end of a shortened text counts as a code as it stands: "3,1" gives 1
        // and 3. Text that is not a number is fine for a status.
        QTest::newRow("código cortado e não numérico") << QVariant(QStringLiteral("3,1")) << QVariant(QStringLiteral("GRAX"))
                                                       << QStringList({QStringLiteral("1"), QStringLiteral("3")})
                                                       << QStringList({QStringLiteral("GRAX")});
        // Only items that are numbers as a whole enter key 6, so 12a is dropped and not read as
        // 12. A null status adds nothing.
        QTest::newRow("item não numérico fica de fora") << QVariant(QStringLiteral("x,7,12a")) << QVariant()
                                                        << QStringList({QStringLiteral("7")}) << QStringList();
        // The same stray comma acts differently on the two keys: the empty items of "7,," vanish
        // from key 6, while the one in "UE," is stored in key 7 and read back as null.
        QTest::newRow("vírgulas sobrando") << QVariant(QStringLiteral("7,,")) << QVariant(QStringLiteral("UE,"))
                                           << QStringList({QStringLiteral("7")})
                                           << QStringList({QStringLiteral("UE"), QStringLiteral("null")});
        // Empty items are subject to the same rule as codes: the status text has two of them and
        // only one null entry results.
        QTest::newRow("código repetido vai uma vez") << QVariant(QStringLiteral("7, 3,7")) << QVariant(QStringLiteral("UE,,MI,UE,"))
                                                     << QStringList({QStringLiteral("3"), QStringLiteral("7")})
                                                     << QStringList({QStringLiteral("MI"), QStringLiteral("UE"),
                                                                     QStringLiteral("null")});
    }

    void chavesDasLegendas()
    {
        QFETCH(QVariant, anomalias);
        QFETCH(QVariant, status);
        QFETCH(QStringList, chave6);
        QFETCH(QStringList, chave7);

        // The summary is filled by hand, without executa(), so that texts the fixture does not
        // produce can be tried. PreparaLegendas() reads them from this data set.
        data::DataSet &resumo = m_cmd->dados().cds_Resumo;
        data::FieldDef classificacao, an, st;
        classificacao.name = QStringLiteral("CLASSIFICACAO_RASTREABILIDADE");
        an.name = QStringLiteral("ANOMALIAS");
        st.name = QStringLiteral("STATUS");
        resumo.setFields({classificacao, an, st});
        // Values go by the field order set above. The second row repeats UE and has nulls
        // elsewhere: key 5 must still hold UE once, and the nulls must not add entries to keys 6
        // and 7.
        resumo.setRows({{QStringLiteral("UE"), anomalias, status}, {QStringLiteral("UE"), QVariant(), QVariant()}});
        resumo.finishLoad();

        m_cmd->dados().PreparaLegendas();
        QCOMPARE(chave(5), QStringList({QStringLiteral("UE")}));
        QCOMPARE(chave(6), chave6);
        QCOMPARE(chave(7), chave7);
    }

    void leituraDosQuadrosDeFiltro_data()
    {
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<QString>("camaras");
        QTest::addColumn<QString>("erro");

        // Lot 1 is converted before the second line fails, and the message quotes that line with
        // its blank, which makes the cause visible.
        QTest::newRow("lote com branco no fim") << QStringLiteral("1\n12 ") << QString()
                                                << QStringLiteral("'12 ' não é um valor inteiro válido");
        QTest::newRow("lote com letra") << QStringLiteral("12a") << QString()
                                        << QStringLiteral("'12a' não é um valor inteiro válido");
        // Each line of the box is one value; the comma lists of the summary are split, these are
        // not.
        QTest::newRow("dois lotes numa linha") << QStringLiteral("1,2") << QString()
                                               << QStringLiteral("'1,2' não é um valor inteiro válido");
        // The lots are valid here, so the error comes from the chambers, after 3 has already been
        // stored.
        QTest::newRow("câmara com letra") << QStringLiteral("1") << QStringLiteral("3\nC12")
                                          << QStringLiteral("'C12' não é um valor inteiro válido");
    }

    void leituraDosQuadrosDeFiltro()
    {
        QFETCH(QString, lotes);
        QFETCH(QString, camaras);
        QFETCH(QString, erro);

        // Leftovers of an earlier command under every key.
        QCOMPARE(m_cmd->executa(parametros(10, QStringLiteral("UE"), QStringLiteral("2"), QStringLiteral("12"))),
                 R08Command::Resultado::ComDados);
        try {
            m_cmd->executa(parametros(10, QStringLiteral(" UE\n\t\nMI"), lotes, camaras));
            // Reached only if no exception was thrown; QFAIL then ends the test before the key
            // checks.
            QFAIL("the conversion error did not stop the command");
        } catch (const base::Error &e) {
            QCOMPARE(e.message(), erro);
        }
        // Destinations were refilled as typed (blank lines skipped); lots up to the
        // failing line; the chamber key only when the lots went through.
        QCOMPARE(chave(3), QStringList({QStringLiteral(" UE"), QStringLiteral("MI")}));
        if (camaras.isEmpty()) {
            // Of the three lot cases only the one starting with a line "1" gets a value in before
            // the error. The others leave key 4 empty, so the earlier lot 2 is removed before the
            // new lots are read.
            QCOMPARE(chave(4), lotes.startsWith(QLatin1String("1\n")) ? QStringList({QStringLiteral("1")}) : QStringList());
            // Chamber 12 is still the earlier command's entry: the error in the lots came before
            // the chamber key was touched. Keys can therefore hold values of different commands
            // after a failure.
            QCOMPARE(chave(1), QStringList({QStringLiteral("12")}));
        } else {
            QCOMPARE(chave(4), QStringList({QStringLiteral("1")}));
            QCOMPARE(chave(1), QStringList({QStringLiteral("3")}));
        }
    }

    void semLinhaOuSemData()
    {
        // Three ways to get no data: no line chosen, an invalid date and a day without slaughter.
        // None of them throws; the caller gets SemDados and shows the message.
        R08Parametros p = parametros();
        p.idLinhaProducao.reset();
        QCOMPARE(m_cmd->executa(p), R08Command::Resultado::SemDados);
        p = parametros();
        p.dataAbate = QDate();
        QCOMPARE(m_cmd->executa(p), R08Command::Resultado::SemDados);
        p = parametros();
        p.dataAbate = R08Fixture::dia().addDays(-1);
        QCOMPARE(m_cmd->executa(p), R08Command::Resultado::SemDados);
        // An empty filter box reads as <Todas> in the texts, here also after a run that found
        // nothing.
        QCOMPARE(m_cmd->campos().listaProcedenciaFiltro, QStringLiteral("<Todas>"));
        QCOMPARE(m_cmd->campos().listaLoteFiltro, QStringLiteral("<Todas>"));
        // The blank after the exclamation mark is part of the text being compared.
        QCOMPARE(R08Command::mensagemSemDados(), QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "));
    }
};

// Starts a core application without a GUI. The moc output is included below because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_R08Dados)
#include "tst_r08dados.moc"
