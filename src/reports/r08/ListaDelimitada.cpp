/*
 * A single left-to-right scan splits the list. Each round starts on a character that is not blank,
 * reads one quoted or bare item, then takes at most one comma with the blanks around it.
 */
#include "ListaDelimitada.h"

namespace r08 {

namespace {

constexpr QChar virgula = u',';
constexpr QChar aspas = u'"';

bool branco(QChar c)
{
    return c.unicode() <= u' ';
}

} // namespace

QStringList divideListaDelimitada(const QString &texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype p = 0;
    const auto pulaBrancos = [&] {
        while (p < n && branco(texto.at(p)))
            ++p;
    };

    pulaBrancos();
    while (p < n) {
        QString item;
        if (texto.at(p) == aspas) {
            ++p;
            // A quote that is never closed takes the rest of the text as its item, commas and
            // blanks included.
            while (p < n) {
                if (texto.at(p) == aspas) {
                    if (p + 1 < n && texto.at(p + 1) == aspas) {
                        item += aspas;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += texto.at(p++);
            }
        } else {
            const qsizetype inicio = p;
            while (p < n && !branco(texto.at(p)) && texto.at(p) != virgula)
                ++p;
            item = texto.mid(inicio, p - inicio);
        }
        itens << item;
        pulaBrancos();
        if (p < n && texto.at(p) == virgula) {
            // The loop ends after a final comma, so its empty item is added here. In "1," this
            // gives 1 and an empty item, but in "1, " the comma is not the last character and only
            // 1 comes out.
            if (p + 1 == n)
                itens << QString();
            ++p;
            pulaBrancos();
        }
    }
    return itens;
}

} // namespace r08
