#include "QuadroDoMapa.h"

#include <QRegularExpression>
#include <cmath>

std::optional<QString> totalDoQuadro(const QList<pdftools::Word> &palavras, int pagina, const QString &camara)
{
    const QStringList procurada = camara.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + procurada.size() <= palavras.size(); ++i) {
        bool igual = true;
        for (qsizetype j = 0; j < procurada.size() && igual; ++j)
            igual = palavras.at(i + j).page == pagina && palavras.at(i + j).text == procurada.at(j);
        if (!igual)
            continue;
        const QRectF legenda = palavras.at(i).box;
        const double h = legenda.height();
        static const QRegularExpression numero(QStringLiteral("^\\d[\\d.,]*$"));
        const pdftools::Word *maior = nullptr;
        for (const pdftools::Word &w : palavras) {
            if (w.page != pagina || !numero.match(w.text).hasMatch())
                continue;
            if (w.box.top() < legenda.bottom() - 0.5 || w.box.top() > legenda.bottom() + 4 * h
                || std::abs(w.box.left() - legenda.left()) > 2 * h)
                continue;
            if (!maior || w.box.height() > maior->box.height())
                maior = &w;
        }
        return maior ? maior->text : QString();
    }
    return std::nullopt;
}
