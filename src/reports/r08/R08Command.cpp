#include "R08Command.h"

#include "ChavesClausula.h"
#include "Instrucoes.h"
#include "LinhasMemo.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "locale/StrToInt.h"
#include "session/RotinasBanco.h"

#include <QScopeGuard>

namespace r08 {

namespace {

const QString todas = QStringLiteral("<Todas>");

QString listaDoCabecalho(const QStringList &linhas)
{
    const QString lista = linhas.join(QStringLiteral(", "));
    return soBrancos(lista) ? todas : lista;
}

} // namespace

R08Command::R08Command(data::Connection &connection) : m_connection(connection), m_dados(connection) {}

std::optional<double> R08Command::abreLinhasProducao()
{
    data::DataSet &linhas = m_dados.cds_LinhaProducao;
    linhas.close();
    linhas.open();
    linhas.first();
    if (linhas.isEmpty()) {
        m_campos.ImprimiDataEmissao = false;
        m_campos.considerar_carcaca_A_AB = 0;
        return std::nullopt;
    }
    leParametrosEmpresa(linhas.value(QStringLiteral("CODIGO_EMPRESA")).toDouble(), true);
    return linhas.value(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble();
}

bool R08Command::escolheLinha(double idLinhaProducao)
{
    data::DataSet &linhas = m_dados.cds_LinhaProducao;
    if (!linhas.isOpen())
        return false;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        if (linhas.value(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble() == idLinhaProducao) {
            leParametrosEmpresa(linhas.value(QStringLiteral("CODIGO_EMPRESA")).toDouble(), false);
            return true;
        }
    }
    linhas.first();
    return false;
}

void R08Command::leParametrosEmpresa(double codigoEmpresa, bool tambemPorBanda)
{
    data::Query q = consulta(m_connection, QStringLiteral("ParametrosEmpresa"));
    q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    const data::DataSet parametros = q.open();
    // A company without settings, or with a setting left empty, counts as 0.
    const auto valor = [&parametros](const QString &campo) {
        return parametros.isEmpty() ? 0 : parametros.value(campo).toInt();
    };
    m_campos.ImprimiDataEmissao = valor(QStringLiteral("DATA_EMISSAO_RELATORIO")) == 1;
    if (tambemPorBanda)
        m_campos.considerar_carcaca_A_AB = valor(QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA"));
}

QStringList R08Command::preencheChave(ChaveClausula chave, const QString &texto, bool numeros)
{
    session::LimpaClausulaIn(m_connection, numero(chave));
    const QStringList linhas = linhasComValor(texto);
    // The lines go in together; a line that is no number stops the command with
    // the lines before it written, as one insert per line would leave them.
    QVariantList valores;
    try {
        for (const QString &linha : linhas)
            valores << (numeros ? QVariant(locale::StrToInt(linha)) : QVariant(linha));
    } catch (const base::Error &) {
        session::InsereClausulaInLista(m_connection, numero(chave), valores);
        throw;
    }
    session::InsereClausulaInLista(m_connection, numero(chave), valores);
    return linhas;
}

void R08Command::preparaFiltro(ChaveClausula chave, const QString &texto, bool numeros, qint16 &filtrar, QString &lista)
{
    filtrar = 0;
    lista.clear();
    const QStringList linhas = preencheChave(chave, texto, numeros);
    filtrar = linhas.isEmpty() ? 0 : 1;
    lista = listaDoCabecalho(linhas);
}

void R08Command::PreparaFiltroProcedencia()
{
    preparaFiltro(ChaveClausula::Destinos, m_parametros.destinos, false, m_campos.filtrarProcedencia, m_campos.listaProcedenciaFiltro);
}

void R08Command::PreparaFiltroLote()
{
    preparaFiltro(ChaveClausula::Lotes, m_parametros.lotes, true, m_campos.filtrarLote, m_campos.listaLoteFiltro);
}

void R08Command::PreparaFiltroCamaraSequestro()
{
    m_campos.considerarCamaraSequestro = m_parametros.incluirCamaraSequestro ? 1 : 0;
}

R08Command::Resultado R08Command::executa(const R08Parametros &parametros, const reporting::Progress &progresso)
{
    // Each statement on the connection is a step the watcher hears of; a stop asked
    // for meanwhile takes effect when the step ends. (A caller that must stop the
    // statement under way, as the window does, cancels it from the connection's
    // while-waiting hook.)
    int instrucoes = 0;
    bool parar = false;
    QMetaObject::Connection ouvinte;
    if (progresso) {
        ouvinte = QObject::connect(&m_connection, &data::Connection::executed, [&] {
            if (!parar && !progresso({reporting::ProgressStep::Stage::Reading, ++instrucoes}))
                parar = true;
        });
    }
    const auto desliga = qScopeGuard([&ouvinte] { QObject::disconnect(ouvinte); });
    const auto confere = [&parar] {
        if (parar)
            throw base::Cancelled();
    };

    m_parametros = parametros;
    PreparaFiltroProcedencia();
    PreparaFiltroLote();
    PreparaFiltroCamaraSequestro();
    preencheChave(ChaveClausula::Camaras, m_parametros.camaras, true);
    confere();

    data::DataSet &mestre = m_dados.cds_Relatorio;
    mestre.close();
    // Without a line or a date no register can match: the master is empty.
    if (!m_parametros.idLinhaProducao || !m_parametros.dataAbate.isValid())
        return Resultado::SemDados;

    data::Query &q = m_dados.Q_Relatorio;
    defineFiltros(q, *m_parametros.idLinhaProducao, m_parametros.dataAbate, m_campos);
    mestre.open();
    confere();
    if (mestre.isEmpty())
        return Resultado::SemDados;

    // The statements that do not wait for the carcass list's rows go to the engine
    // at once, so that a server works on them while the list is read; whatever of
    // them a stop leaves unread is dropped when the command ends.
    const auto descarta = qScopeGuard([this] { m_connection.dropSentAhead(); });
    m_dados.EnviaAdiante(m_parametros, m_campos);
    if (m_parametros.incluirMapa)
        R08MapaDados::enviaAdiante(m_connection, m_parametros, m_campos);
    m_dados.PreparaDadosRelatorio(m_parametros, m_campos);
    confere();
    m_dados.mapa.limpa();
    if (m_parametros.incluirMapa) {
        m_dados.mapa.abre(m_connection, m_parametros, m_campos, mestre);
        confere();
    }
    return Resultado::ComDados;
}

} // namespace r08
