#include "Instrucoes.h"

#include "data/Error.h"

#include <QFile>

namespace r08 {

QStringList instrucao(const QString &nome)
{
    QFile arquivo(QStringLiteral(":/r08/sql/%1.sql").arg(nome));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw data::Error(QStringLiteral("Instrução %1 não encontrada nos recursos do módulo.").arg(nome));
    QString texto = QString::fromUtf8(arquivo.readAll());
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

} // namespace r08
