// The same plant day on both engines gives the same report: every R08 data set has
// the same rows, field for field and in the same order, and the two PDFs have the
// same text. The SQLite file and the server's database are written by the demo
// generator with the same options.
#include "PdfTools.h"
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "reports/r08/Instrucoes.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Saida.h"
#include "schema/demo/DemoDatabase.h"
#include "session/TGlobal_Library.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using r08::R08Command;

namespace {

// One constant goes both into the generator's options and into R08_ROLE_PASSWORD, so the two
// cannot drift apart.
const QString kSenha = QStringLiteral("TESTE0SENHA0EQUIVALENCIA");
// The generator fills this day and the report asks for it; if the two differed, the report would
// look at a day the plant was not generated for.
const QDate kDia(2024, 3, 5);

// The server's clock (chambers still open) reads differently in two runs; the rest
// of the day's date-times are the plant's own.
QString semRelogio(QString texto)
{
    // The time after the date is optional, so today's date is masked on its own too. On 7 June
    // 2025 both "07/06/2025" and "07/06/2025 14:30:05.123" become "<agora>", while the plant's
    // "05/03/2024 14:30" stays and is compared.
    static const QRegularExpression agora(
        QStringLiteral(R"(%1[ T]\d{2}:\d{2}(:\d{2}(\.\d{3})?)?)")
            .arg(QRegularExpression::escape(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))));
    // The same for a date written year first, with a blank or a T before the time, such as
    // "2025-06-07T14:30".
    static const QRegularExpression agoraIso(
        QStringLiteral(R"(%1[ T]\d{2}:\d{2}(:\d{2}(\.\d{3})?)?)")
            .arg(QDate::currentDate().toString(Qt::ISODate)));
    // Both forms get the same mark, so texts that differ only in how they write today's date and
    // time still compare equal.
    return texto.replace(agora, QStringLiteral("<agora>")).replace(agoraIso, QStringLiteral("<agora>"));
}

// A data set as it stands: field names and types, then every row in its order. An
// empty result of SQLite has no values to tell the type of a computed column by, so
// only the names count there.
QStringList linhas(data::DataSet &ds)
{
    // Names go to upper case, so the case in which an engine reports a column does not count as a
    // difference; the type does, as the number after the colon.
    QStringList campos;
    for (int i = 0; i < ds.fieldCount(); ++i)
        campos << ds.field(i).name.toUpper()
                + (ds.isEmpty() ? QString() : QLatin1Char(':') + QString::number(int(ds.field(i).type)));
    // The heading is the first entry even without rows: an open, empty data set gives a list of
    // one, and only a closed one is stored as an empty list.
    QStringList out{campos.join(QLatin1Char(' '))};
    // This moves the data set's own cursor and leaves it past the last row.
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList valores;
        for (int i = 0; i < ds.fieldCount(); ++i)
            valores << TestDatabase::valueText(ds.value(i));
        out << semRelogio(valores.join(QLatin1Char('|')));
    }
    return out;
}

// The summary as the database itself groups and orders it, for the halves and
// filters of the command just run on the connection (its scratch keys): the
// report's summary must be this, row for row.
const char kResumoPeloBanco[] = R"(
WITH METADE AS (
%1
)
SELECT CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS,
       TOTAL_CAMARA - DESCLASSIFICADOS CLASSIFICADOS, DESCLASSIFICADOS, TOTAL_CAMARA
  FROM (SELECT NUMERO_CAMARA_ORDEM, CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS,
               SUM(DESCLASSIFICADOS) DESCLASSIFICADOS, COUNT(*) TOTAL_CAMARA
          FROM (SELECT C.NUMERO_CAMARA || ' - ' || COALESCE(C.DESCRICAO, '') CAMARA,
                       DA.SIGLA CLASSIFICACAO_RASTREABILIDADE,
                       H.NAO_CONFORME DESCLASSIFICADOS,
                       SUBSTR(CASE WHEN H.GRAXARIA = 1 THEN H.MOTIVO_GRAXARIA
                                   ELSE VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(H.ID_REGISTRO_ABATE, H.BANDA)
                              END, 1, 100) STATUS,
                       SUBSTR(VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(H.ID_REGISTRO_ABATE, 'CAM', 0, 0, H.BANDA), 1, 40) ANOMALIAS,
                       LPAD(CAST(C.NUMERO_CAMARA AS VARCHAR(20)), 3, '0') NUMERO_CAMARA_ORDEM
                  FROM METADE H
                  JOIN VORAN_MAT.CAMARA C         ON C.ID_CAMARA = H.ID_CAMARA
                  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = H.ID_DESTINO_CAMARA
                 WHERE C.ATIVO = 1
                   AND (C.CODIGO_CAMARA IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE CHAVE = 1) OR
                        NOT EXISTS (SELECT 1 FROM VORAN.CLAUSULA_IN WHERE CHAVE = 1))
                   AND (((:CONSIDERAR_CAMARA_SEQUESTRO = 1) AND C.TIPO_CAMARA IN ('C', 'S')) OR
                        ((:CONSIDERAR_CAMARA_SEQUESTRO = 0) AND C.TIPO_CAMARA = 'C'))
                   AND (((:filtrarProcedencia = 1) AND DA.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = 3)) OR
                        (:filtrarProcedencia = 0))) T
         GROUP BY NUMERO_CAMARA_ORDEM, CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS) G
 ORDER BY NUMERO_CAMARA_ORDEM, CAMARA, CLASSIFICACAO_RASTREABILIDADE, COALESCE(STATUS, ''), COALESCE(ANOMALIAS, '')
)";

// What one engine made of one report request.
struct Relatorio
{
    // These defaults are also what a request returns when its production line cannot be chosen: no
    // data, no sets and no PDF text.
    R08Command::Resultado resultado = R08Command::Resultado::SemDados;
    // Rows by data set name, heading first. The key "resumo pelo banco" is there only when the
    // command found data.
    QMap<QString, QStringList> conjuntos;
    // The text read out of the PDF with the clock masked, not its path; empty when nothing was
    // printed.
    QString pdf;
};

} // namespace

// Each test row goes through relatorio() twice, once per engine, and the two results are compared
// as plain strings. These outlive the connection and the command they were read from, which end
// with each call.
class tst_Equivalence : public QObject
{
    Q_OBJECT

private:
    // Runs the report request on one database, as the window does on the module's
    // connection (the logo comes from it too), and reads everything back.
    Relatorio relatorio(const QString &banco, double empresa, double linha, const r08::R08Parametros &filtros,
                        const QString &pdf) const
    {
        // The library lives only for this call while the global pointer refers to it, so each way
        // out below has to clear the pointer first.
        session::TGlobal_Library library;
        session::setGlobal_Library(&library);
        data::Connection &conexao = *library.DBXConnection;
        // A file path in one run and the server's address in the other; the steps that follow are
        // the same for both.
        conexao.setDatabase(banco);
        // The same user name on both: the report prints the session's user.
        conexao.setUserName(m_servidor->userName());
        conexao.setPassword(m_servidor->password());
        // The number is written without decimals: 1.0 becomes "1".
        conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(empresa));

        Relatorio r;
        R08Command comando(conexao);
        comando.abreLinhasProducao();
        r08::R08Parametros p = filtros;
        p.idLinhaProducao = linha;
        p.dataAbate = kDia;
        // Leaving here keeps the map of sets empty. The test's check on cds_LinhaProducao then
        // fails, so two engines that both miss the line do not pass as equal.
        if (!comando.escolheLinha(linha)) {
            session::setGlobal_Library(nullptr);
            return r;
        }
        r.resultado = comando.executa(p);
        r08::R08Dados &d = comando.dados();
        // Only the sets named here are compared between the engines; one added to the command has
        // to be added to this table as well. The pointers lead into the command's data and hold as
        // long as the command does.
        const std::pair<const char *, data::DataSet *> conjuntos[] = {
            {"cds_LinhaProducao", &d.cds_LinhaProducao}, {"cds_Relatorio", &d.cds_Relatorio},
            {"cds_classificado", &d.cds_classificado},   {"cds_lotes", &d.cds_lotes},
            {"cds_Resumo", &d.cds_Resumo},               {"cds_Legenda", &d.cds_Legenda},
            {"cds_LegendaAnomalias", &d.cds_LegendaAnomalias}, {"cds_ConformePara", &d.cds_ConformePara},
        };
        for (const auto &[nome, ds] : conjuntos)
            r.conjuntos.insert(QLatin1String(nome), ds->isOpen() ? linhas(*ds) : QStringList());
        // This has to run after executa() and on the same connection, because the query reads the
        // filter rows the command left in CLAUSULA_IN for its session.
        if (r.resultado == R08Command::Resultado::ComDados) {
            data::Query q(conexao);
            // The command's own "Metades" statement becomes the body of METADE, so both summaries
            // start from the same halves and only the grouping and ordering are done anew.
            q.setSql(QString::fromLatin1(kResumoPeloBanco).arg(r08::instrucao(QStringLiteral("Metades")).join(QLatin1Char('\n'))));
            const data::Query &resumo = comando.dados().Q_Resumo;
            // The values come from the command's summary query, so a parameter added to the SQL
            // above must exist there under the same name.
            for (const QString &nome : q.paramNames())
                q.setParam(nome, resumo.param(nome));
            data::DataSet ds = q.open();
            // The heading is part of the list, so the columns of the SQL above must match
            // cds_Resumo in name, order and type, not just in values.
            r.conjuntos.insert(QStringLiteral("resumo pelo banco"), linhas(ds));
        }
        if (r.resultado == R08Command::Resultado::ComDados) {
            r08::geraRelatorio(comando, {r08::R08Destino::Tipo::Pdf, pdf, QString()});
            r.pdf = semRelogio(pdftools::text(pdf));
        }
        session::setGlobal_Library(nullptr);
        return r;
    }

    QTemporaryDir m_dir;
    QString m_arquivo;                       // the SQLite file
    std::unique_ptr<TestDatabase> m_servidor; // the PostgreSQL database
    QStringList m_camaras;                   // codes of chambers in use that day, line 1

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing here writes this file. The variables are set before the first database is made,
        // and TestDatabase, built without arguments, is not told the engine in any other way.
        qputenv("R08_SETTINGS_FILE", m_dir.filePath(QStringLiteral("nenhum.conf")).toLocal8Bit());
        qputenv("R08_ROLE_PASSWORD", kSenha.toUtf8());
        qputenv("R08_VENDOR_CAPTION", "Sistemas Exemplo");
        qputenv("R08_TEST_ENGINE", "postgresql");
        // The same options, fixed seed included, go to both generator calls; a change between the
        // two calls would give two different plants.
        schema::DemoPlantOptions opcoes;
        opcoes.animals = 240;
        opcoes.seed = 5;
        opcoes.date = kDia;
        opcoes.rolePassword = kSenha;
        m_arquivo = m_dir.filePath(QStringLiteral("planta.db"));
        schema::createDemoDatabase(m_arquivo, opcoes, false);
        m_servidor = std::make_unique<TestDatabase>();
        auto conexao = m_servidor->connection();
        schema::createDemoDatabase(*conexao, opcoes, false);

        data::Query q(*conexao);
        // The codes are read from the server alone and used for both runs. Sorting them makes the
        // positions picked for "@" the same from run to run.
        q.setSql(QStringLiteral("SELECT DISTINCT c.codigo_camara FROM voran_pec.registro_abate r"
                                " JOIN voran_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"
                                " JOIN voran_mat.camara c ON c.id_camara = e.id_camara"
                                " WHERE r.codigo_empresa = 1 ORDER BY 1"));
        data::DataSet ds = q.open();
        for (ds.first(); !ds.eof(); ds.next())
            m_camaras << ds.value(0).toString();
        // The "@" row takes the codes at positions 0 and 2, so fewer than three would be out of
        // range.
        QVERIFY(m_camaras.size() >= 3);
    }

    void sameReportOnBothEngines_data()
    {
        // Values in the rows must have exactly the column's type, hence 1.0 and not 1 for the
        // company and the line.
        QTest::addColumn<double>("empresa");
        QTest::addColumn<double>("linha");
        QTest::addColumn<QString>("destinos");
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<QString>("camaras"); // "@": two chambers of the day and one unknown
        QTest::addColumn<bool>("sequestro");

        QTest::newRow("por meia-carcaça, sem filtros") << 1.0 << 1.0 << "" << "" << "" << false;
        QTest::newRow("destinos") << 1.0 << 1.0 << "UE\nCHI\nMI" << "" << "" << false;
        QTest::newRow("lotes") << 1.0 << 1.0 << "" << "1\n2\n5" << "" << false;
        QTest::newRow("câmaras e sequestro") << 1.0 << 1.0 << "" << "" << "@" << true;
        QTest::newRow("carcaça inteira") << 2.0 << 4.0 << "" << "" << "" << false;
        QTest::newRow("outra linha, com sequestro") << 2.0 << 5.0 << "LG\nMI" << "" << "" << true;
        QTest::newRow("dia sem mapeamento") << 1.0 << 1.0 << "ARA" << "" << "" << false;
    }
    void sameReportOnBothEngines()
    {
        QFETCH(double, empresa);
        QFETCH(double, linha);
        QFETCH(QString, destinos);
        QFETCH(QString, lotes);
        QFETCH(QString, camaras);
        QFETCH(bool, sequestro);
        r08::R08Parametros filtros;
        filtros.destinos = destinos;
        filtros.lotes = lotes;
        // One code per line: with the codes 3, 7 and 12 the filter becomes "3\n12\n999".
        filtros.camaras = camaras == QLatin1String("@")
            ? QStringList{m_camaras.at(0), m_camaras.at(2), QStringLiteral("999")}.join(QLatin1Char('\n'))
            : camaras;
        filtros.incluirCamaraSequestro = sequestro;
        // The signature has no column of its own; it is switched on together with the sequestro
        // chambers.
        filtros.exibirAssinatura = sequestro;

        const Relatorio arquivo = relatorio(m_arquivo, empresa, linha, filtros, m_dir.filePath(QStringLiteral("a.pdf")));
        const Relatorio servidor = relatorio(m_servidor->database(), empresa, linha, filtros,
                                             m_dir.filePath(QStringLiteral("s.pdf")));
        QCOMPARE(servidor.resultado, arquivo.resultado);
        // Comparing the engines with each other would miss a mistake they share, so each summary
        // is also held against the one its own database computes.
        for (const Relatorio *r : {&arquivo, &servidor}) {
            if (r->resultado == R08Command::Resultado::ComDados)
                QCOMPARE(r->conjuntos.value(QStringLiteral("cds_Resumo")), r->conjuntos.value(QStringLiteral("resumo pelo banco")));
        }
        QVERIFY(!arquivo.conjuntos.value(QStringLiteral("cds_LinhaProducao")).isEmpty());
        // Going through one side's keys is enough: the results are equal by now, and both maps are
        // filled under the same conditions.
        for (auto it = arquivo.conjuntos.cbegin(); it != arquivo.conjuntos.cend(); ++it) {
            const QStringList &esperado = it.value();
            const QStringList visto = servidor.conjuntos.value(it.key());
            // The longer list sets the count, and value() gives an empty string past the end, so a
            // missing or extra row fails too. With 3 entries against 4, the last pass compares the
            // bare name with the name and a row. The name in front shows which set differs.
            for (int i = 0; i < qMax(esperado.size(), visto.size()); ++i)
                QCOMPARE(it.key() + QLatin1Char(' ') + visto.value(i), it.key() + QLatin1Char(' ') + esperado.value(i));
        }
        if (arquivo.resultado == R08Command::Resultado::ComDados) {
            // The heading takes one entry, so more than one means at least one row.
            QVERIFY(arquivo.conjuntos.value(QStringLiteral("cds_classificado")).size() > 1);
            QVERIFY2(arquivo.pdf.contains(QStringLiteral("Mapeamento de Câmaras de Resfriamento")), qPrintable(arquivo.pdf));
        }
        // Without data both texts are empty and this holds trivially; with data, the title check
        // above has ruled out two blank PDFs.
        QCOMPARE(servidor.pdf, arquivo.pdf);
    }
};

QTEST_MAIN(tst_Equivalence)
#include "tst_equivalence.moc"
