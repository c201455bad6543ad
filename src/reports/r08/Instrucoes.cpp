/*
 * Statement texts come from the module's resources as lists of lines, with shared parts spliced
 * in, and become queries whose scratch keys are already bound. The filter values are bound
 * separately, so a caller runs defineFiltros on the query before opening a statement that filters
 * by them.
 */
#include "Instrucoes.h"

#include "ChavesClausula.h"
#include "R08Campos.h"
#include "base/Error.h"

#include <QFile>

namespace r08 {

namespace {

const QLatin1String inclusao("#include ");

// The name serves only the error text, so a shared part that cannot be opened is reported under
// the statement that includes it.
QStringList linhasDoRecurso(const QString &arquivo, const QString &nome)
{
    QFile f(QStringLiteral(":/r08/sql/") + arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw base::Error(QStringLiteral("Instrução %1 não encontrada nos recursos do módulo.").arg(nome));
    QString texto = QString::fromUtf8(f.readAll());
    // Without this, the final line break would give an extra empty line: "a\nb\n" must yield two
    // lines, not three.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

} // namespace

QStringList instrucao(const QString &nome)
{
    QStringList linhas;
    // Only one level is expanded: an include line inside a shared part is kept as plain text.
    for (const QString &linha : linhasDoRecurso(nome + QStringLiteral(".sql"), nome)) {
        // A part that several statements share, kept once in a file of its own.
        if (linha.startsWith(inclusao))
            linhas << linhasDoRecurso(linha.mid(inclusao.size()).trimmed(), nome);
        else
            linhas << linha;
    }
    return linhas;
}

data::Query consulta(data::Connection &connection, const QString &nome)
{
    data::Query q(connection);
    q.setSql(instrucao(nome));
    for (const ParametroChave &p : kParametrosChave)
        q.setParam(QLatin1String(p.parametro), numero(p.chave));
    return q;
}

void defineFiltros(data::Query &query, double idLinhaProducao, const QDate &dataAbate, const R08Campos &campos)
{
    query.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao);
    query.setParam(QStringLiteral("DATA_ABATE"), dataAbate);
    query.setParam(QStringLiteral("FILTRARPROCEDENCIA"), double(campos.filtrarProcedencia));
    query.setParam(QStringLiteral("FILTRARLOTE"), double(campos.filtrarLote));
    query.setParam(QStringLiteral("CONSIDERAR_CAMARA_SEQUESTRO"), double(campos.considerarCamaraSequestro));
}

} // namespace r08
