/*
 * Builds the SELECT texts behind the three filter-box lookups and runs none of them. Two small
 * helpers turn a company code and a list key into literals, and each statement is joined from
 * fixed pieces around those literals. The exclusion of values already chosen is a subquery on
 * voran.clausula_in, so the rows under that key must be in place when the statement runs, not when
 * it is built.
 */
#include "R08Pesquisas.h"

#include "ChavesClausula.h"
#include "data/Dialect.h"

namespace r08 {

namespace {

// A company code as a number literal (the codes are whole numbers); null for none.
QString numero(const data::Dialect &dialeto, std::optional<double> valor)
{
    // An empty optional becomes a null literal; "= null" holds for no row, which is how a missing
    // company yields an empty list.
    return dialeto.text().literal(valor ? QVariant(*valor) : QVariant());
}

// The one-argument numero(c) is another overload, giving the key's number, not the SQL helper
// above.
QString chave(ChaveClausula c)
{
    return QString::number(numero(c));
}

} // namespace

// Destination codes are text, so the exclusion compares c.caracter; the lot and chamber statements
// compare NUMERO.
QString sqlPesquisaDestino()
{
    return QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo"
                          " from voran_pec.destino_abate d"
                          " where d.tipo_destino = 'P'"
                          " and not exists (select 1 from voran.clausula_in c where c.chave = ")
           + chave(ChaveClausula::Destinos) + QStringLiteral(" and c.caracter = d.sigla) order by prioridade");
}

// The coalesce calls matter because joining a null can make the whole text null. Lot 7 with no
// owner and farm Boa Vista reads "( 7 ) - Boa Vista".
QString sqlPesquisaLote(const data::Dialect &dialeto, std::optional<double> codigoEmpresa, const QDate &dataAbate)
{
    // The owner or the farm may be unknown: the description then keeps its other parts.
    return QStringLiteral("select 0 SEL, l.sequencia \"Sequência\","
                          " '( '||l.sequencia||' )'"
                          "||coalesce(voran_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate), '')"
                          "||' - '"
                          "||coalesce(voran_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate), '')"
                          " \"Propriedade Rural\""
                          " from voran_pec.lote_abate l, voran_pec.ordem_compra_gado o"
                          " where l.id_ordem_compra_gado = o.id_ordem_compra_gado"
                          " and o.codigo_empresa = ")
           + numero(dialeto, codigoEmpresa) + QStringLiteral(" and l.data = ") + dialeto.text().literal(dataAbate)
           + QStringLiteral(" and not exists (select 1 from voran.clausula_in c where c.chave = ")
           + chave(ChaveClausula::Lotes) + QStringLiteral(" and c.numero = l.sequencia) order by l.sequencia");
}

QString sqlPesquisaCamara(const data::Dialect &dialeto, bool incluirCamaraSequestro,
                          std::optional<double> codigoEmpresa, const QDate &dataAbate)
{
    const QString tipo = incluirCamaraSequestro ? QStringLiteral("AND C.TIPO_CAMARA IN ('C', 'S')")
                                                : QStringLiteral("AND C.TIPO_CAMARA = 'C'");
    // Inside the NOT IN subquery, C means CLAUSULA_IN and hides the outer CAMARA. The company and
    // date tests sit in EXISTS, so a chamber with several addresses or openings is listed once.
    return QStringLiteral("SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO"
                          " FROM VORAN_MAT.CAMARA C"
                          " WHERE C.CODIGO_CAMARA NOT IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN C WHERE C.CHAVE = ")
           + chave(ChaveClausula::Camaras) + QStringLiteral(") ") + tipo
           + QStringLiteral(" AND EXISTS (SELECT 1 FROM VORAN_MAT.ENDERECO_ALMOXARIFADO E, VORAN_MAT.ALMOXARIFADO A"
                            " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = ")
           + numero(dialeto, codigoEmpresa)
           + QStringLiteral(" AND E.ID_CAMARA = C.ID_CAMARA)"
                            " AND EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H"
                            " WHERE H.ID_CAMARA   =  C.ID_CAMARA AND H.DATA_ABATE  =  ")
           + dialeto.text().literal(dataAbate)
           + QStringLiteral(") ORDER BY C.CODIGO_CAMARA ASC");
}

} // namespace r08
