/*
 * Fills a test database with the plant day that the R08 tests assert against, and opens sessions
 * on it. The rows form one chain of ids: a register points to a lot and, for each side, to an
 * address; the lot leads through its purchase order to company and line, and the address leads to
 * a chamber. Tests compare exact lists and counts, so an added or changed row can break
 * expectations far from here. R08TesteNoDia creates the database first, and its connection file
 * can be written only after that.
 */
#include "R08Fixture.h"

#include "R08Programa.h"
#include "TestDatabase.h"
#include "data/Query.h"

#include <QVariant>
#include <QtTest>

std::unique_ptr<data::Connection> R08Fixture::conecta(const TestDatabase &db, int empresa)
{
    std::unique_ptr<data::Connection> conexao = db.connection();
    conexao->open();
    // The company is set per session, so this runs on the very connection that is returned. The
    // query refers to the connection object, which stays in place when its owning pointer is moved
    // out.
    data::Query sessao(*conexao);
    sessao.setSql(QStringLiteral("SELECT voran.pkg_voran.set_empresa(:empresa)"));
    sessao.setParam(QStringLiteral("empresa"), double(empresa));
    sessao.execute();
    return conexao;
}

// The schema must exist before any insert. Rows that others point to go in first, so new rows
// should keep that order: chambers before addresses, orders before lots, lots before registers.
void R08Fixture::cria(const TestDatabase &db)
{
    db.createReferenceSchema();
    const QVariant nulo;
    const QDate d = dia();

    db.insert(QStringLiteral("voran_fis.empresa"),
              {QStringLiteral("codigo_empresa"), QStringLiteral("razao_social"), QStringLiteral("cidade"),
               QStringLiteral("uf"), QStringLiteral("sif")},
              {{1, QStringLiteral("Frigorífico Um"), QStringLiteral("Campo Verde"), QStringLiteral("MS"), QStringLiteral("1234")},
               {2, QStringLiteral("Frigorífico Dois"), nulo, QStringLiteral("GO"), QStringLiteral("5678")}});
    // The two companies differ in both settings, which lets a test see whose were read:
    // regraAoEscolherALinha expects the emission date flag to turn false on company 2's line and
    // true again on company 1's.
    db.insert(QStringLiteral("voran_pec.parametros"),
              {QStringLiteral("codigo_empresa"), QStringLiteral("data_emissao_relatorio"),
               QStringLiteral("utiliza_desclassificacao_banda")},
              {{1, 1, 1}, {2, 0, 0}});
    db.insert(QStringLiteral("voran_pcp.linha_producao"),
              {QStringLiteral("id_linha_producao"), QStringLiteral("codigo_empresa"), QStringLiteral("descricao"),
               QStringLiteral("tipo_processo"), QStringLiteral("ativa"), QStringLiteral("sif"),
               QStringLiteral("local_producao")},
              {{10, 1, QStringLiteral("Abate Bovinos"), QStringLiteral("M"), 1, nulo, nulo},
               {11, 1, QStringLiteral("Desossa"), QStringLiteral("D"), 1, nulo, nulo},
               {12, 1, QStringLiteral("Abate Antigo"), QStringLiteral("M"), 0, nulo, nulo},
               {20, 2, QStringLiteral("Abate Dois"), QStringLiteral("M"), 1, QStringLiteral("999"),
                QStringLiteral("Planta Norte")}});
    // The id is not the chamber number: id 2 is chamber 12. Addresses refer to the id, while users
    // type the number.
    db.insert(QStringLiteral("voran_mat.camara"),
              {QStringLiteral("id_camara"), QStringLiteral("codigo_camara"), QStringLiteral("numero_camara"),
               QStringLiteral("descricao"), QStringLiteral("tipo_camara"), QStringLiteral("ativo")},
              {{1, 3, 3, QStringLiteral("Câmara Três"), QStringLiteral("C"), 1},
               {2, 12, 12, QStringLiteral("Câmara Doze"), QStringLiteral("C"), 1},
               {3, 7, 7, QStringLiteral("Sequestro"), QStringLiteral("S"), 1},
               {4, 9, 9, QStringLiteral("Desativada"), QStringLiteral("C"), 0},
               {5, 21, 21, QStringLiteral("Câmara Vinte e Um"), QStringLiteral("C"), 1}});
    db.insert(QStringLiteral("voran_mat.almoxarifado"),
              {QStringLiteral("codigo_almoxarifado"), QStringLiteral("codigo_empresa"), QStringLiteral("descricao")},
              {{1, 1, QStringLiteral("Câmaras Um")}, {2, 2, QStringLiteral("Câmaras Dois")}});
    // An address ties a chamber to a company through its almoxarifado: 105 belongs to almoxarifado
    // 2, hence company 2, and leads to chamber id 5, number 21.
    db.insert(QStringLiteral("voran_mat.endereco_almoxarifado"),
              {QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("codigo_almoxarifado"),
               QStringLiteral("id_camara"), QStringLiteral("descricao")},
              {{101, 1, 1, QStringLiteral("Trilho 3")},
               {102, 1, 2, QStringLiteral("Trilho 12")},
               {103, 1, 3, QStringLiteral("Trilho 7")},
               {104, 1, 4, QStringLiteral("Trilho 9")},
               {105, 2, 5, QStringLiteral("Trilho 21")}});
    // With UE and XX already in the box, pesquisaDeDestino expects exactly CN and MI, so another
    // destination of type P would change its list.
    db.insert(QStringLiteral("voran_pec.destino_abate"),
              {QStringLiteral("id_destino_abate"), QStringLiteral("sigla"), QStringLiteral("descricao"),
               QStringLiteral("tipo_destino"), QStringLiteral("prioridade"), QStringLiteral("limite_ph")},
              {{1, QStringLiteral("UE"), QStringLiteral("União Europeia"), QStringLiteral("P"), 1, 5.8},
               {2, QStringLiteral("CN"), QStringLiteral("China"), QStringLiteral("P"), 2, 6.0},
               {3, QStringLiteral("MI"), QStringLiteral("Mercado Interno"), QStringLiteral("P"), 3, nulo},
               {4, QStringLiteral("XX"), QStringLiteral("Outro Destino"), QStringLiteral("O"), nulo, nulo}});
    db.insert(QStringLiteral("voran_pec.motivo_desclassificacao"),
              {QStringLiteral("sigla"), QStringLiteral("codigo"), QStringLiteral("descricao")},
              {{QStringLiteral("CONT"), 3, QStringLiteral("Contusão")},
               {QStringLiteral("HEMA"), 7, QStringLiteral("Hematoma")},
               {QStringLiteral("ABSC"), 12, QStringLiteral("Abscesso")}});
    db.insert(QStringLiteral("voran_pec.tipificacao_gado"),
              {QStringLiteral("id_tipificacao_gado"), QStringLiteral("sigla"), QStringLiteral("descricao"),
               QStringLiteral("graxaria"), QStringLiteral("motivo_desclassificacao")},
              {{1, QStringLiteral("N"), QStringLiteral("Normal"), 0, nulo},
               {2, QStringLiteral("G"), QStringLiteral("Graxaria"), 1, QStringLiteral("GRAX")}});
    db.insert(QStringLiteral("voran_pec.ponto_controle"),
              {QStringLiteral("ponto_controle"), QStringLiteral("descricao"), QStringLiteral("ordem")},
              {{QStringLiteral("INS"), QStringLiteral("Inspeção"), 3},
               {QStringLiteral("CAM"), QStringLiteral("Câmara"), 5},
               {QStringLiteral("EXP"), QStringLiteral("Expedição"), 8}});
    db.insert(QStringLiteral("voran_pec.ordem_compra_gado"),
              {QStringLiteral("id_ordem_compra_gado"), QStringLiteral("codigo_empresa"),
               QStringLiteral("id_linha_producao")},
              {{1, 1, 10}, {2, 1, 10}, {3, 2, 20}, {4, 1, 10}});
    // Lot 4 repeats sequence 1 on the next day under company 1, so a search by sequence must also
    // look at the date. Lot 3 repeats it on the same day under company 2, reached through order 3.
    db.insert(QStringLiteral("voran_pec.lote_abate"),
              {QStringLiteral("id_lote_abate"), QStringLiteral("id_ordem_compra_gado"), QStringLiteral("sequencia"),
               QStringLiteral("data"), QStringLiteral("id_destino_abate")},
              {{1, 1, 1, d, 1}, {2, 2, 2, d, 2}, {3, 3, 1, d, 3}, {4, 4, 1, d.addDays(1), 1}});
    db.insert(QStringLiteral("voran_pec.dia"),
              {QStringLiteral("id_dia"), QStringLiteral("numero_dia"), QStringLiteral("desclassificado")},
              {{1, 501, 0}, {3, 503, 1}});

    const QStringList colunas = {
        QStringLiteral("id_registro_abate"), QStringLiteral("codigo_empresa"), QStringLiteral("data_abate"),
        QStringLiteral("sequencia_abate"), QStringLiteral("id_lote_abate"), QStringLiteral("id_dia"),
        QStringLiteral("numero_brinco"), QStringLiteral("id_tipificacao"), QStringLiteral("id_tipificacao_b"),
        QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("id_endereco_almoxarifado_b"),
        QStringLiteral("procedencia_camara"), QStringLiteral("procedencia_classfinal_b"),
        QStringLiteral("resultado_classificacao"), QStringLiteral("motivo_desclassificacao"),
        QStringLiteral("ph"), QStringLiteral("ph_b")};
    const QString ex = QStringLiteral("EX");
    // Where both procedencia columns are null, the destination is the lot's: R1 is UE through lot
    // 1. R3 overrides its lot's CN with 3 (MI) on side A and 1 (UE) on side B. R2's ph of 6.5 is
    // above the limits of UE (5.8) and CN (6.0). R5 has neither result nor ph, and R8 has no data
    // for side B.
    db.insert(QStringLiteral("voran_pec.registro_abate"), colunas,
              {{1, 1, d, 1, 1, 1, 9001, 1, 1, 101, 101, nulo, nulo, ex, nulo, 5.5, 5.5},
               {2, 1, d, 2, 1, nulo, 9002, 1, 1, 101, 101, nulo, nulo, QStringLiteral("NE"), QStringLiteral("HEMA"), 6.5, 6.5},
               {3, 1, d, 3, 2, 3, 9003, 2, 1, 102, 102, 3, 1, ex, nulo, 5.0, 5.0},
               {4, 1, d, 4, 2, nulo, 9004, 1, 1, 103, 103, nulo, nulo, ex, nulo, 5.5, 5.5},
               {5, 1, d, 5, 1, nulo, 9005, 1, 1, 102, 102, nulo, nulo, nulo, nulo, nulo, nulo},
               {6, 1, d, 6, 1, nulo, 9006, 1, 1, 104, 104, nulo, nulo, ex, nulo, 5.5, 5.5},
               {7, 2, d, 1, 3, nulo, 9007, 1, 1, 105, 105, nulo, nulo, ex, nulo, 5.5, 5.5},
               {8, 2, d, 2, 3, nulo, 9008, 1, nulo, 105, nulo, nulo, nulo, ex, nulo, 5.5, nulo},
               {9, 1, d.addDays(1), 1, 4, nulo, 9009, 1, 1, 101, 101, nulo, nulo, ex, nulo, 5.5, 5.5}});

    const QString cam = QStringLiteral("CAM");
    // R2 has two CAM records on side A, NE and LB, of which the table in R08Fixture.h names NE,
    // plus an INS record on side B. R8's single record covers both sides with band AB.
    db.insert(QStringLiteral("voran_pec.historico_anomalia"),
              {QStringLiteral("id_historico_anomalia"), QStringLiteral("id_registro_abate"),
               QStringLiteral("ponto_controle"), QStringLiteral("banda"), QStringLiteral("codigo_anomalia"),
               QStringLiteral("resultado_classificacao")},
              {{1, 2, cam, QStringLiteral("A"), 7, QStringLiteral("NE")},
               {2, 2, cam, QStringLiteral("A"), 3, QStringLiteral("LB")},
               {3, 2, QStringLiteral("INS"), QStringLiteral("B"), 12, QStringLiteral("LB")},
               {4, 8, cam, QStringLiteral("AB"), 12, QStringLiteral("NR")}});
    // The window test later adds opening records 2 to 5 for chamber ids 2 to 5, so further rows
    // here should avoid those ids.
    db.insert(QStringLiteral("voran_pec.historico_abertura_camara"),
              {QStringLiteral("id_historico_abertura_camara"), QStringLiteral("id_camara"),
               QStringLiteral("data_abate"), QStringLiteral("data_fechamento_camara"), QStringLiteral("maturacao")},
              {{1, 1, d, fechamentoCamara3(), 1}});
}

// Dereferences m_db, so it may be called only after initTestCase has created the database.
QString R08TesteNoDia::arquivoDeConexao()
{
    return arquivoDeConexao(*m_db);
}

// Both overloads write the same conexao.txt, so a later call replaces the earlier text and a path
// already handed out then leads to the newer database.
QString R08TesteNoDia::arquivoDeConexao(const TestDatabase &banco)
{
    return escreveArquivoDeConexao(m_dir.filePath(QStringLiteral("conexao.txt")), banco);
}

// A failed folder check returns at once and leaves m_db null. The database is shared by all tests
// of the class, so rows that one test changes stay changed for those after it.
void R08TesteNoDia::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<TestDatabase>();
    R08Fixture::cria(*m_db);
}
