#pragma once

#include "reporting/Band.h"
#include "reporting/ElementContainer.h"
#include "reporting/Region.h"

#include <QColor>
#include <QRectF>
#include <QString>

// Small builders shared by the parts of the R08 layout, so that each element reads
// as one line: where it is, what it prints, in which font.
namespace r08::leiaute {

using reporting::ElementContainer;
using reporting::LineElement;
using reporting::ShapeElement;
using reporting::TextElement;

// Width of the printable area of the A4 landscape page (6.35 margins).
constexpr double kLarguraUtil = 284.3;

// Boxes of a band that stand side by side as the cells of a table: one rule at each
// join, and texts kept clear of the rules, so that neighbouring values never read as
// one ("AB" and "MI" as "ABMI").
inline void celulas(reporting::Band &banda)
{
    constexpr double kMargemCelula = 0.5;
    banda.setSharesCellBorders(true);
    banda.setCellTextMargin(kMargemCelula);
}

// Height of one line of text of a size, as the report was drawn.
inline double altura(double pontos)
{
    if (pontos <= 5)
        return 2.117;
    if (pontos <= 7)
        return 3.175;
    if (pontos <= 8)
        return 3.44;
    if (pontos <= 9)
        return 3.969;
    if (pontos <= 11)
        return 4.498;
    return 5.821;
}

inline TextElement &estilo(TextElement &texto, double pontos, bool negrito, Qt::Alignment alinhamento)
{
    texto.font().pointSize = pontos;
    texto.font().bold = negrito;
    texto.setAlignment(alinhamento | Qt::AlignTop);
    return texto;
}

inline TextElement &rotulo(ElementContainer &onde, const QString &texto, double esquerda, double topo,
                           double largura, double pontos, bool negrito = false,
                           Qt::Alignment alinhamento = Qt::AlignLeft)
{
    return estilo(onde.addLabel(texto, QRectF(esquerda, topo, largura, altura(pontos))), pontos, negrito,
                  alinhamento);
}

// A text field printed on one line and cut at the last word that fits, the way a
// caption of fixed width is: a long chamber name or filter list never runs into the
// next element, and no code is shown cut in half. Numbers are not cut (addDataText).
inline TextElement &campo(ElementContainer &onde, const QString &nome, double esquerda, double topo,
                          double largura, double pontos, bool negrito = false,
                          Qt::Alignment alinhamento = Qt::AlignLeft, reporting::DataSource *fonte = nullptr)
{
    TextElement &texto = onde.addMemo(QRectF(esquerda, topo, largura, altura(pontos)), nome, fonte);
    texto.setStretches(false);
    return estilo(texto, pontos, negrito, alinhamento);
}

// A field or value printed as it is, on one line.
inline TextElement &valor(ElementContainer &onde, const QString &nome, double esquerda, double topo, double largura,
                          double pontos, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft,
                          reporting::DataSource *fonte = nullptr)
{
    return estilo(onde.addDataText(nome, QRectF(esquerda, topo, largura, altura(pontos)), fonte), pontos, negrito,
                  alinhamento);
}

// A framed box: white unless a fill is given; no border when the border colour is
// invalid.
inline ShapeElement &caixa(ElementContainer &onde, double esquerda, double topo, double largura, double alt,
                           const QColor &preenchimento = Qt::white, const QColor &borda = Qt::black)
{
    ShapeElement &forma = onde.addShape(QRectF(esquerda, topo, largura, alt));
    forma.setFill(preenchimento);
    forma.setBorder(borda);
    return forma;
}

inline LineElement &linhaHorizontal(ElementContainer &onde, double esquerda, double topo, double comprimento)
{
    return onde.addLine(QRectF(esquerda, topo, comprimento, 0), LineElement::Orientation::Horizontal);
}

inline LineElement &linhaVertical(ElementContainer &onde, double esquerda, double topo, double alt)
{
    return onde.addLine(QRectF(esquerda, topo, 0, alt), LineElement::Orientation::Vertical);
}

inline const QColor &prata()
{
    static const QColor cor(0xc0, 0xc0, 0xc0);
    return cor;
}

} // namespace r08::leiaute
