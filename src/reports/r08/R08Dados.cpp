#include "R08Dados.h"

#include "ChavesClausula.h"
#include "Instrucoes.h"
#include "LinhasMemo.h"
#include "ListaDelimitada.h"
#include "ResumoDasMetades.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "locale/StrToInt.h"
#include "session/RotinasBanco.h"

#include <QSet>


namespace r08 {

namespace {

const QString marcadorCamaras = QStringLiteral("/*FILTRO_ID_CAMARAS*/");

// The values of a legend key in the order first met, each once (a null text too).
class CodigosDistintos
{
public:
    void insere(const QVariant &valor)
    {
        const QString texto = valor.toString();
        const QString chave = texto.isNull() ? QString() : QLatin1Char('=') + texto;
        if (!m_vistos.contains(chave)) {
            m_vistos.insert(chave);
            m_valores.append(valor);
        }
    }
    const QVariantList &valores() const { return m_valores; }

private:
    QSet<QString> m_vistos;
    QVariantList m_valores;
};

// The codes of a legend key that only helps the reader: when the table refuses the
// list, each code is tried on its own and the ones it refuses are left out quietly.
void insereAjuda(data::Connection &connection, ChaveClausula chave, const QVariantList &valores)
{
    try {
        session::InsereClausulaInLista(connection, numero(chave), valores);
    } catch (const base::Error &) {
        session::LimpaClausulaIn(connection, numero(chave));
        for (const QVariant &valor : valores) {
            try {
                session::InsereClausulaIn(connection, numero(chave), valor);
            } catch (const base::Error &) {
            }
        }
    }
}

} // namespace

R08Dados::R08Dados(data::Connection &connection)
    : Q_LinhaProducao(consulta(connection, QStringLiteral("Q_LinhaProducao")))
    , Q_Relatorio(consulta(connection, QStringLiteral("Q_Relatorio")))
    , Q_Classificado(consulta(connection, QStringLiteral("Q_Classificado")))
    , Q_Resumo(consulta(connection, QStringLiteral("Q_Resumo")))
    , Q_Lotes(consulta(connection, QStringLiteral("Q_Lotes")))
    , Q_Legenda(consulta(connection, QStringLiteral("Q_Legenda")))
    , Q_LegendaAnomallias(consulta(connection, QStringLiteral("Q_LegendaAnomallias")))
    , Q_ConformePara(consulta(connection, QStringLiteral("Q_ConformePara")))
    , cds_LinhaProducao(&Q_LinhaProducao)
    , cds_Relatorio(&Q_Relatorio)
    , cds_classificado(&Q_Classificado)
    , cds_lotes(&Q_Lotes)
    , cds_Legenda(&Q_Legenda)
    , cds_LegendaAnomalias(&Q_LegendaAnomallias)
    , cds_ConformePara(&Q_ConformePara)
    , sqlResumoOriginal(Q_Resumo.sql())
    , m_connection(connection)
{
}

void R08Dados::defineInstrucoes(const R08Parametros &parametros, const R08Campos &campos)
{
    const double idLinha = parametros.idLinhaProducao.value_or(0);
    defineFiltros(Q_Classificado, idLinha, parametros.dataAbate, campos);
    // The lots follow the master's first row: its line and its lot's date.
    defineFiltros(Q_Lotes, cds_Relatorio.value(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble(),
                  cds_Relatorio.value(QStringLiteral("DATA_ABATE")).toDateTime().date(), campos);
    Q_Resumo.setSql(sqlResumoOriginal);
    const QString camaras = MontaListaCamaras(parametros.camaras);
    if (!soBrancos(camaras)) {
        session::SubstituiSQL(Q_Resumo, marcadorCamaras,
                               QStringLiteral(" AND C.CODIGO_CAMARA IN ( ") + camaras + QStringLiteral(" ) "));
    }
    defineFiltros(Q_Resumo, idLinha, parametros.dataAbate, campos);
}

void R08Dados::EnviaAdiante(const R08Parametros &parametros, const R08Campos &campos)
{
    defineInstrucoes(parametros, campos);
    Q_Classificado.sendAhead();
    Q_Lotes.sendAhead();
    Q_Resumo.sendAhead();
}

void R08Dados::PreparaDadosRelatorio(const R08Parametros &parametros, const R08Campos &campos)
{
    defineInstrucoes(parametros, campos);
    cds_classificado.close();
    cds_classificado.open();
    cds_lotes.close();
    cds_lotes.open();
    cds_Resumo.close();
    // The summary counts the carcass list's halves and those the statement adds.
    montaResumo(cds_classificado, Q_Resumo.open(), cds_Resumo);

    PreparaLegendas();

    cds_Legenda.close();
    cds_Legenda.open();
    cds_LegendaAnomalias.close();
    cds_LegendaAnomalias.open();
    cds_ConformePara.close();
    cds_ConformePara.open();

    cds_Resumo.first();
}

QString R08Dados::MontaListaCamaras(const QString &edtCamara)
{
    QStringList codigos;
    for (const QString &linha : linhasComValor(edtCamara))
        codigos << QString::number(locale::StrToInt(linha));
    return codigos.join(QLatin1Char(','));
}

void R08Dados::PreparaLegendas()
{
    session::LimpaClausulaIn(m_connection, numero(ChaveClausula::Classificacoes));
    session::LimpaClausulaIn(m_connection, numero(ChaveClausula::Anomalias));
    session::LimpaClausulaIn(m_connection, numero(ChaveClausula::ConformePara));

    // The legends only ask whether a code is among a key's rows, so each code goes
    // in once; the codes of a key are written together.
    CodigosDistintos classificacoes, anomalias, destinos;
    for (cds_Resumo.first(); !cds_Resumo.eof(); cds_Resumo.next()) {
        classificacoes.insere(cds_Resumo.value(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")).toString());

        // A code that is no number is left out of the legend quietly: the legend is
        // a help, the report is still right without it.
        const QVariant textoAnomalias = cds_Resumo.value(QStringLiteral("ANOMALIAS"));
        if (!textoAnomalias.isNull()) {
            for (const QString &item : divideListaDelimitada(textoAnomalias.toString())) {
                try {
                    anomalias.insere(locale::StrToInt(item));
                } catch (const base::Error &) {
                }
            }
        }
        const QVariant status = cds_Resumo.value(QStringLiteral("STATUS"));
        if (!status.isNull()) {
            // An empty item goes in as the plant's server keeps an empty text: null.
            for (const QString &item : divideListaDelimitada(status.toString()))
                destinos.insere(item.isEmpty() ? QString() : item);
        }
    }
    session::InsereClausulaInLista(m_connection, numero(ChaveClausula::Classificacoes), classificacoes.valores());
    insereAjuda(m_connection, ChaveClausula::Anomalias, anomalias.valores());
    insereAjuda(m_connection, ChaveClausula::ConformePara, destinos.valores());
}

} // namespace r08
