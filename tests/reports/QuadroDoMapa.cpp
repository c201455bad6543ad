/*
 * Finds the number shown under a tile's caption among the words read from a PDF. The caption is
 * matched word by word in list order. The number is then picked by position and height from all
 * the words of that page.
 */
#include "QuadroDoMapa.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Whether the words from i on read the caption: whole, or up to a word cut with an
// ellipsis where the tile has no room for the rest.
bool leLegenda(const QList<pdftools::Word> &palavras, qsizetype i, int pagina, const QStringList &procurada)
{
    const QString reticencias = QStringLiteral("…");
    for (qsizetype j = 0; j < procurada.size(); ++j) {
        if (i + j >= palavras.size() || palavras.at(i + j).page != pagina)
            return false;
        const QString &lida = palavras.at(i + j).text;
        // "Câm…" reads "Câmara" and ends the match there, later words unchecked. A lone ellipsis
        // is refused, since its empty prefix would fit any word.
        if (lida.endsWith(reticencias) && lida.size() > 1 && procurada.at(j).startsWith(lida.chopped(1)))
            return true;
        if (lida != procurada.at(j))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> totalDoQuadro(const QList<pdftools::Word> &palavras, int pagina, const QString &camara)
{
    const QStringList procurada = camara.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < palavras.size(); ++i) {
        if (!leLegenda(palavras, i, pagina, procurada))
            continue;
        const QRectF legenda = palavras.at(i).box;
        const double h = legenda.height();
        static const QRegularExpression numero(QStringLiteral("^\\d[\\d.,]*$"));
        const pdftools::Word *maior = nullptr;
        for (const pdftools::Word &w : palavras) {
            if (w.page != pagina || !numero.match(w.text).hasMatch())
                continue;
            // With h = 3, the top may lie from 0.5 above the caption's bottom to 12 below it, the
            // left edge within 6 either way.
            if (w.box.top() < legenda.bottom() - 0.5 || w.box.top() > legenda.bottom() + 4 * h
                || std::abs(w.box.left() - legenda.left()) > 2 * h)
                continue;
            if (!maior || w.box.height() > maior->box.height())
                maior = &w;
        }
        // The first caption found decides: empty means no number under it, nullopt no caption.
        return maior ? maior->text : QString();
    }
    return std::nullopt;
}
