/*
 * Walks the command's data sets with their own cursors and turns each record into a row of cells,
 * a null field becoming an empty cell. Each table first lists its columns and then appends the row
 * values in the same order, so a cell's index is its column's index. The optional "Conforme Para"
 * column is decided by one parameter and must be added or left out in both places together. The
 * walks move cursors and a filter shared with the rest of the command, so they end by going back
 * to the first record or by restoring the filter.
 */
#include "R08Tabelas.h"

#include "R08Command.h"
#include "data/DataSet.h"

namespace r08 {

namespace {

using Tipo = Coluna::Tipo;

// A data set's filter as it stood, put back when the export is done with it (the
// printed layout sets its own before every chamber).
class FiltroGuardado
{
public:
    // Takes the filter text and flag at once, so it has to be built before the first setFilter of
    // the walk.
    explicit FiltroGuardado(data::DataSet &conjunto)
        : m_conjunto(conjunto), m_filtro(conjunto.filter()), m_filtrado(conjunto.filtered())
    {
    }
    ~FiltroGuardado()
    {
        // The text is exchanged while filtering is off, and the saved flag comes last, when the
        // text it applies to is back.
        m_conjunto.setFiltered(false);
        if (!m_filtro.isEmpty())
            m_conjunto.setFilter(m_filtro);
        m_conjunto.setFiltered(m_filtrado);
    }
    // A copy would put the filter back a second time, possibly after someone else had changed it.
    FiltroGuardado(const FiltroGuardado &) = delete;
    FiltroGuardado &operator=(const FiltroGuardado &) = delete;

private:
    data::DataSet &m_conjunto;
    QString m_filtro;
    bool m_filtrado;
};

// Converting a null directly would give an empty text; here it stays a null, which the tables take
// for an empty cell.
QVariant texto(const data::DataSet &conjunto, const QString &campo)
{
    const QVariant valor = conjunto.value(campo);
    return valor.isNull() ? QVariant() : QVariant(valor.toString());
}

// Keeps a missing number apart from a real 0. A value that does not convert counts as 0.
QVariant inteiro(const data::DataSet &conjunto, const QString &campo)
{
    const QVariant valor = conjunto.value(campo);
    return valor.isNull() ? QVariant() : QVariant(qint64(valor.toLongLong()));
}

} // namespace

bool Tabela::temTotal() const
{
    for (const Coluna &coluna : colunas) {
        if (coluna.somaNoTotal)
            return true;
    }
    return false;
}

// The index must exist in every row. A null cell adds 0, so 3, null and 2 give 5; a text that is
// no number adds 0 too.
double Tabela::total(int coluna) const
{
    double soma = 0;
    for (const QVector<QVariant> &linha : linhas)
        soma += linha.at(coluna).toDouble();
    return soma;
}

// Nested walk: the outer loop takes the chambers in master order, the inner one the halves left by
// the filter. A chamber without halves gives no row, and one that stood in two master rows would
// have its halves listed twice.
Tabela tabelaCarcacas(R08Command &command)
{
    const bool conformePara = command.parametros().exibirConformePara;
    Tabela tabela;
    tabela.nome = QStringLiteral("Carcaças");
    tabela.colunas = {{QStringLiteral("Câmara")},
                      {QStringLiteral("Lote"), Tipo::Inteiro},
                      {QStringLiteral("Seq."), Tipo::Inteiro},
                      {QStringLiteral("Banda")},
                      {QStringLiteral("Habilitação")},
                      {QStringLiteral("SISBOV"), Tipo::Inteiro},
                      {QStringLiteral("Motivo Desclassificação")}};
    // Sits between the reason and the closing date, just where the row loop appends STATUS.
    if (conformePara)
        tabela.colunas.append({QStringLiteral("Conforme Para")});
    tabela.colunas.append({QStringLiteral("Data Fechamento"), Tipo::DataHora});

    // The printed report lists, under each master row, the carcass halves of its
    // chamber; so does the sheet.
    data::DataSet &mestre = command.dados().cds_Relatorio;
    data::DataSet &carcacas = command.dados().cds_classificado;
    // Its destructor restores the filter on return, and also when a read throws halfway.
    FiltroGuardado guarda(carcacas);
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        carcacas.setFiltered(false);
        // For chamber 12 the filter reads "ID_CAMARA = 12". It is replaced with filtering off and
        // switched on afterwards.
        carcacas.setFilter(QStringLiteral("ID_CAMARA = ") + mestre.value(QStringLiteral("ID_CAMARA")).toString());
        carcacas.setFiltered(true);
        // The chamber's name and closing date come from the master record and are repeated on each
        // of its halves.
        const QVariant camara = texto(mestre, QStringLiteral("CAMARA"));
        const QVariant fechamento = mestre.value(QStringLiteral("DATA_FECHAMENTO_CAMARA"));
        for (carcacas.first(); !carcacas.eof(); carcacas.next()) {
            QVector<QVariant> linha{camara,
                                    inteiro(carcacas, QStringLiteral("SEQ_LOTE")),
                                    inteiro(carcacas, QStringLiteral("SEQUENCIA_ABATE")),
                                    texto(carcacas, QStringLiteral("BANDA")),
                                    texto(carcacas, QStringLiteral("CLASSIFICACAO")),
                                    inteiro(carcacas, QStringLiteral("NUMERO_DIA")),
                                    texto(carcacas, QStringLiteral("ANOMALIAS"))};
            if (conformePara)
                linha.append(texto(carcacas, QStringLiteral("STATUS")));
            linha.append(fechamento.isNull() ? QVariant() : QVariant(fechamento.toDateTime()));
            tabela.linhas.append(linha);
        }
    }
    mestre.first();
    return tabela;
}

Tabela tabelaResumo(R08Command &command)
{
    const bool conformePara = command.parametros().exibirConformePara;
    Tabela tabela;
    tabela.nome = QStringLiteral("Resumo");
    tabela.colunas = {{QStringLiteral("Câmara")}, {QStringLiteral("Habilitação")}};
    if (conformePara)
        tabela.colunas.append({QStringLiteral("Conforme Para")});
    // The last value marks the column for the total line. The three counts stand at indexes 4 to 6
    // with "Conforme Para" and at 3 to 5 without it, so find them by the flag, not by position.
    tabela.colunas += {{QStringLiteral("Motivo Desclassificação")},
                       {QStringLiteral("Total"), Tipo::Inteiro, true},
                       {QStringLiteral("Desclassificadas Abate"), Tipo::Inteiro, true},
                       {QStringLiteral("Habilitadas p/ Exportação"), Tipo::Inteiro, true}};

    data::DataSet &resumo = command.dados().cds_Resumo;
    for (resumo.first(); !resumo.eof(); resumo.next()) {
        QVector<QVariant> linha{texto(resumo, QStringLiteral("CAMARA")),
                                texto(resumo, QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"))};
        if (conformePara)
            linha.append(texto(resumo, QStringLiteral("STATUS")));
        // The total goes before its two parts, to match the titles above.
        linha += {texto(resumo, QStringLiteral("ANOMALIAS")), inteiro(resumo, QStringLiteral("TOTAL_CAMARA")),
                  inteiro(resumo, QStringLiteral("DESCLASSIFICADOS")), inteiro(resumo, QStringLiteral("CLASSIFICADOS"))};
        tabela.linhas.append(linha);
    }
    resumo.first();
    return tabela;
}

Tabela tabelaLegendas(R08Command &command)
{
    Tabela tabela;
    tabela.nome = QStringLiteral("Legendas");
    tabela.colunas = {{QStringLiteral("Legenda")}, {QStringLiteral("Descrição")}};
    R08Dados &dados = command.dados();
    // The order of this list is the order of the rows. The data sets are held by pointer and stay
    // the command's own.
    QVector<std::pair<QString, data::DataSet *>> legendas{{QStringLiteral("Legenda Habilitações"), &dados.cds_Legenda}};
    if (command.parametros().exibirConformePara)
        legendas.append({QStringLiteral("Legenda Conforme Para"), &dados.cds_ConformePara});
    legendas.append({QStringLiteral("Legenda Anomalias"), &dados.cds_LegendaAnomalias});
    for (const auto &[titulo, conjunto] : legendas) {
        // The title is repeated on every line of its legend, and an empty legend leaves no trace
        // in the table.
        for (conjunto->first(); !conjunto->eof(); conjunto->next())
            tabela.linhas.append({titulo, texto(*conjunto, QStringLiteral("DESCRICAO"))});
        conjunto->first();
    }
    return tabela;
}

} // namespace r08
