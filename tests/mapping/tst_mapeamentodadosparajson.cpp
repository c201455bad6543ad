/*
 * Compares the column-to-field tables of the mapping class, and its three shared JSON constants,
 * with expected values written out by hand. Each data row pairs a pointer to one table member with
 * a block of text lines; the test splits the block and walks the table beside it, entry by entry.
 * Length, order, names and types all have to agree, so a change to a table needs the same change
 * here. No JSON document is built and no database is read.
 */
#include "mapping/MapeamentoDadosParaJSON.h"

#include <QtTest>

using mapping::MapeamentoDadosParaJSON;
using mapping::TabelaMapeamento;

using Tabela = TabelaMapeamento MapeamentoDadosParaJSON::*;
// A pointer to member lets a data row name a table before any mapping object exists; the test
// applies it to its own instance. The declaration allows the pointer to travel in a QVariant, as
// addColumn and QFETCH require.
Q_DECLARE_METATYPE(Tabela)

namespace {

mapping::TJSONTipoCampo tipoPorNome(const QString &nome)
{
    // In the enumeration's order: the ordinal values are part of the contract.
    static const QStringList nomes = {
        QStringLiteral("tpString"), QStringLiteral("tpNumeric"), QStringLiteral("tpInteger"),
        QStringLiteral("tpBoolean"), QStringLiteral("tpDate"), QStringLiteral("tpDateTime"),
        QStringLiteral("tpMoney"),
    };
    // The position in the list is the enumeration value: "tpDate" is at 4 and becomes
    // TJSONTipoCampo(4). Reordering the enumeration therefore makes the comparisons fail, even if
    // its names stay the same.
    const auto i = nomes.indexOf(nome);
    // A misspelt type is a mistake in the expected text, not in the tables, so it ends the whole
    // run instead of casting -1 to a type.
    if (i < 0)
        qFatal("unknown JSON type in the expected data: %s", qPrintable(nome));
    return mapping::TJSONTipoCampo(i);
}

} // namespace

// The tables are checked against the traceability service's field list, written
// here as "column|service field|type" lines (a column of one blank is " ").
class tst_MapeamentoDadosParaJSON : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsEveryEntryInOrder_data()
    {
        QTest::addColumn<Tabela>("tabela");
        QTest::addColumn<QString>("esperado");

        // Five entries have a single blank as their column, so the key is not unique and a lookup
        // by key could not tell them apart. This is why the test goes by position.
        QTest::newRow("MapeamentoEscalaAbate") << &MapeamentoDadosParaJSON::MapeamentoEscalaAbate << QStringLiteral(
            "NUMERO_ORDEM_PRODUCAO|nr_op|tpString\n"
            "DATA_ABATE|dt_abate|tpDate\n"
            "CNPJ_FRIGORIFICO|cnpj_emp_destino|tpString\n"
            "PROPRIEDADE_RURAL|faz_nome|tpString\n"
            "NUMERO_CAR|faz_num_car|tpString\n"
            "INCRA|faz_num_incra|tpString\n"
            " |faz_num_lar_lau|tpString\n"
            " |faz_num_licenca_ambiental|tpString\n"
            " |faz_num_licenca_operacao|tpString\n"
            "NIRF|faz_num_nirf|tpString\n"
            " |faz_num_sisbov|tpString\n"
            "PROPRIEDADE_ENDERECO|faz_endereco|tpString\n"
            "PROPRIEDADE_CIDADE|faz_cidade|tpString\n"
            "PROPRIEDADE_ESTADO|faz_estado|tpString\n"
            "PROPRIEDADE_CEP|faz_cep|tpString\n"
            "ID_LOTE_ECOTRACE|nr_lote_abate|tpString\n"
            "SEQUENCIA|nr_escala_abate|tpString\n"
            "SEQUENCIA_INICIAL_LOTE|nr_seq_abate|tpString\n"
            "CURRAIS|nr_currais|tpString\n"
            "SIGLA|mercado|tpString\n"
            "QUANTIDADE|qtde|tpInteger\n"
            "ESPECIE|tipo_animal|tpString\n"
            "GTAS|gtas|tpString\n"
            "NOME_PRODUTOR|prod_nome_razaosocial|tpString\n"
            "CNPJ_PROPRIEDADE|prod_cpf_cnpj|tpString\n"
            "INSCRICAO_PRODUTOR|prod_num_ie|tpString\n"
            "NUMERO_RG|prod_rg|tpString\n"
            "RG_ORGAO_EMISSOR|prod_rg_orgaoemissor|tpString\n"
            "DATA_NASCIMENTO_FORNECEDOR|prod_dt_nascimento|tpDate\n"
            "ENDERECO|prod_endereco|tpString\n"
            "CIDADE|prod_cidade|tpString\n"
            "UF|prod_estado|tpString\n"
            "CEP|prod_cep|tpString\n"
            "E_MAIL|prod_email|tpString\n"
            " |dt_alteracao_escala|tpDate\n"
            "NUMERO_MONITORAMENTO_TAC|id_monitoramento|tpString\n");
        QTest::newRow("MapeamentoNotaFiscalProdutor") << &MapeamentoDadosParaJSON::MapeamentoNotaFiscalProdutor << QStringLiteral(
            "CHAVE_ACESSO|chave|tpString\n"
            "NUMERO_NOTA_FISCAL_PRODUTOR|numero|tpString\n"
            "SERIE|serie|tpString\n");
        // The service name cannot be worked out from the column by adding "in_": id_contusao goes
        // to in_flag_contusao, data_abate to in_dt_abate and id_escala_abate to
        // in_nr_escala_abate. Types do not follow the prefix either, as id_destino_mercado is
        // numeric and id_empresa_abate is a string.
        QTest::newRow("MapeamentoClassificacaoCarcaca") << &MapeamentoDadosParaJSON::MapeamentoClassificacaoCarcaca << QStringLiteral(
            "id_acabamento|in_id_acabamento|tpInteger\n"
            "id_conformacao|in_id_conformacao|tpInteger\n"
            "id_contusao|in_flag_contusao|tpInteger\n"
            "data_abate|in_dt_abate|tpDate\n"
            "id_destino_abate|in_id_destino_abate|tpInteger\n"
            "id_destino_mercado|in_id_destino_mercado|tpNumeric\n"
            "st_genero_animal|in_st_genero_animal|tpString\n"
            "st_forn_cpf_cnpj|in_st_forn_cpf_cnpj|tpString\n"
            "id_escala_abate|in_nr_escala_abate|tpInteger\n"
            "id_empresa_abate|in_id_empresa_abate|tpString\n"
            "st_forn_ie|in_st_forn_ie|tpString\n"
            "id_status_integracao|in_id_status_integracao|tpInteger\n"
            "nr_banda|in_nr_banda|tpInteger\n"
            "id_maturidade|in_id_maturidade|tpInteger\n"
            "nr_lote_abate|in_nr_lote_abate|tpString\n"
            "id_raca|in_id_raca|tpInteger\n"
            "nr_sequencial|in_nr_sequencial|tpInteger\n"
            "nr_sequencial_final|in_nr_sequencial_final|tpInteger\n"
            "st_sisbov|in_st_sisbov|tpString\n"
            "st_chip|in_st_chip|tpString\n"
            "peso|in_peso|tpNumeric\n"
            "in_dif|in_dif|tpString\n"
            "cod_barra_ind|in_cod_barra_ind|tpString\n");
        // The first four entries equal the whole of MapeamentoPesagem; the lot is added at the
        // end.
        QTest::newRow("MapeamentoPesagemLote") << &MapeamentoDadosParaJSON::MapeamentoPesagemLote << QStringLiteral(
            "DATA_ABATE|in_dt_abate|tpDate\n"
            "SEQUENCIA|in_nr_sequencial|tpInteger\n"
            "CARCACA|in_nr_banda|tpInteger\n"
            "PESO|in_peso|tpNumeric\n"
            "ID_LOTE_ECOTRACE|in_nr_lote_abate|tpString\n");
        QTest::newRow("MapeamentoPesagem") << &MapeamentoDadosParaJSON::MapeamentoPesagem << QStringLiteral(
            "DATA_ABATE|in_dt_abate|tpDate\n"
            "SEQUENCIA|in_nr_sequencial|tpInteger\n"
            "CARCACA|in_nr_banda|tpInteger\n"
            "PESO|in_peso|tpNumeric\n");
        // The entries of MapeamentoPesagemLote without the weight, in the same order.
        QTest::newRow("MapeamentoCarcacaLote") << &MapeamentoDadosParaJSON::MapeamentoCarcacaLote << QStringLiteral(
            "DATA_ABATE|in_dt_abate|tpDate\n"
            "SEQUENCIA|in_nr_sequencial|tpInteger\n"
            "CARCACA|in_nr_banda|tpInteger\n"
            "ID_LOTE_ECOTRACE|in_nr_lote_abate|tpString\n");
        // The service fields start with "v_" here, and the "st_" of the supplier columns is
        // dropped: st_forn_ie goes to v_forn_ie. Note also forn_nfs against v_forn_nfes.
        QTest::newRow("MapeamentoFornecedorLote") << &MapeamentoDadosParaJSON::MapeamentoFornecedorLote << QStringLiteral(
            "data_abate|v_dt_abate|tpDate\n"
            "st_forn_cpf_cnpj|v_forn_cpf_cnpj|tpString\n"
            "st_forn_ie|v_forn_ie|tpString\n"
            "forn_nfs|v_forn_nfes|tpString\n"
            "nr_lote_abate|v_nr_lote_abate|tpString\n"
            "nr_sequencial|v_nr_sequencial|tpInteger\n"
            "nr_sequencial_final|v_nr_sequencial_final|tpInteger\n"
            "id_escala_abate|v_nr_escala_abate|tpInteger\n");
        // The day column is dt_abate in this table, not data_abate as in the classification and
        // supplier tables.
        QTest::newRow("MapeamentoLadoCarcaca") << &MapeamentoDadosParaJSON::MapeamentoLadoCarcaca << QStringLiteral(
            "dt_abate|in_dt_abate|tpDate\n"
            "nr_sequencial|in_nr_sequencial|tpInteger\n"
            "nr_lote_abate|in_nr_lote_abate|tpString\n"
            "nr_lado|in_nr_lado|tpInteger\n");
    }

    void tableHoldsEveryEntryInOrder()
    {
        QFETCH(Tabela, tabela);
        QFETCH(QString, esperado);

        // A default-constructed object must already hold the filled tables; nothing is loaded or
        // set before they are read.
        const MapeamentoDadosParaJSON mapeamentos;
        const TabelaMapeamento &t = mapeamentos.*tabela;
        // Every block ends with a line break, which would leave one empty piece at the end;
        // SkipEmptyParts drops it. Lines that begin with a blank column are not empty and stay.
        const QStringList linhas = esperado.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Must come before the loop: a difference in length ends the test here, so t[i] stays
        // within the table and an extra entry at its end is noticed too.
        QCOMPARE(t.size(), linhas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            // " |faz_num_sisbov|tpString" gives a blank, the service field and the type. The blank
            // is not trimmed, as it is the column name to compare.
            const QStringList campos = linhas[i].split(QLatin1Char('|'));
            const auto &[chave, entrada] = t[i];
            // The column name is held twice, as the key of the pair and inside the entry, and both
            // copies have to match the text, letter case included.
            QCOMPARE(chave, campos[0]);
            QCOMPARE(entrada.NomeColunaDataSet(), campos[0]);
            QCOMPARE(entrada.NomeColunaAPI(), campos[1]);
            QCOMPARE(entrada.TipoDoCampoJSON(), tipoPorNome(campos[2]));
        }
    }

    void sharedJsonValues()
    {
        const MapeamentoDadosParaJSON mapeamentos;
        // QJsonValue compares the type along with the value, so neither null nor the number 0
        // would pass for false.
        QCOMPARE(mapeamentos.JsonFalso, QJsonValue(false));
        QCOMPARE(mapeamentos.JsonVerdadeiro, QJsonValue(true));
        // isNull() is true for a JSON null but not for an undefined value, so this tells the two
        // apart.
        QVERIFY(mapeamentos.JsonNulo.isNull());
    }
};

QTEST_GUILESS_MAIN(tst_MapeamentoDadosParaJSON)
#include "tst_mapeamentodadosparajson.moc"
