/*
 * Filter box text is cut into lines and trimmed under one notion of blank, the test in branco,
 * which takes in tabs and stray line-end characters as well as spaces.
 */
#include "LinhasMemo.h"

#include <QRegularExpression>
#include <algorithm>

namespace r08 {

namespace {

bool branco(QChar c)
{
    return c.unicode() <= u' ';
}

} // namespace

QStringList linhasComValor(const QString &texto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas;
    if (texto.isEmpty())
        return linhas;
    for (const QString &linha : texto.split(quebra)) {
        if (!soBrancos(linha))
            linhas << linha;
    }
    return linhas;
}

QString semBrancosNasPontas(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && branco(texto.at(inicio)))
        ++inicio;
    // Stopping at inicio keeps the length from going negative: an all-blank text gives an empty
    // one.
    while (fim > inicio && branco(texto.at(fim - 1)))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// An empty text counts as blank too, which is how linhasComValor drops empty lines.
bool soBrancos(const QString &texto)
{
    return std::all_of(texto.cbegin(), texto.cend(), branco);
}

} // namespace r08
