#include "Instrucoes.h"

#include "data/Error.h"

#include <QFile>

namespace r08 {

namespace {

const QLatin1String inclusao("#include ");

QStringList linhasDoRecurso(const QString &arquivo, const QString &nome)
{
    QFile f(QStringLiteral(":/r08/sql/") + arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw data::Error(QStringLiteral("Instrução %1 não encontrada nos recursos do módulo.").arg(nome));
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

} // namespace

QStringList instrucao(const QString &nome)
{
    QStringList linhas;
    for (const QString &linha : linhasDoRecurso(nome + QStringLiteral(".sql"), nome)) {
        // A part that several statements share, kept once in a file of its own.
        if (linha.startsWith(inclusao))
            linhas << linhasDoRecurso(linha.mid(inclusao.size()).trimmed(), nome);
        else
            linhas << linha;
    }
    return linhas;
}

} // namespace r08
