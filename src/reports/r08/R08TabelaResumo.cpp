#include "R08TabelaResumo.h"

#include "R08Leiaute_p.h"
#include "reporting/Band.h"
#include "reporting/Report.h"
#include "reporting/SubReport.h"

namespace r08 {

using namespace leiaute;

namespace {

// A column of the table: the extent of its header cell and of its box in the totals
// line (neighbours overlap so that they share one line), and where its row value
// prints.
struct Coluna
{
    double esquerda, direita;
    double valorEsquerda, valorLargura;
    double largura() const { return direita - esquerda; }
};

// Row texts stop half a millimetre short of the line on their right, so that a text
// cut or wrapped to the width never touches it.
const Coluna kCamara{0.27, 55.30, 2.646, 50.006};
const Coluna kHabilitacao{55.03, 78.05, 56.092, 20.8};
const Coluna kConformePara{77.57, 147.06, 80.698, 65.78};
const Coluna kMotivo{147.11, 188.65, 149.49, 37.571};
// Numbers end clear of the column's right-hand line.
const Coluna kTotal{188.38, 200.56, 188.914, 10.636};
const Coluna kDesclassificadas{200.29, 236.01, 200.82, 33.924};
const Coluna kHabilitadas{235.74, 273.84, 236.009, 36.571};

constexpr double kAlturaTitulo = 8.467;
constexpr double kAlturaLinha = 4.763;
constexpr double kTopoValor = 0.529;
constexpr double kAlturaTotais = 5.556;
constexpr double kAlturaSumario = 68.527;
constexpr double kLarguraLegenda = 107.156;
constexpr double kAlturaLinhaLegenda = 3.969;

// Lines between cells and the border of the table's boxes, as the row lines print.
constexpr double kEspessura = 0.75;

ShapeElement &caixaCelula(reporting::ElementContainer &onde, const Coluna &c, double topo, double alt,
                          const QColor &preenchimento = Qt::white)
{
    ShapeElement &forma = caixa(onde, c.esquerda, topo, c.largura(), alt, preenchimento);
    forma.setBorderWidthPt(kEspessura);
    return forma;
}

// A caption in the middle of its cell's height, on one line or, when it does not
// fit, on two; a left-aligned one starts where the column's values start.
void tituloNaCelula(reporting::ElementContainer &onde, const Coluna &c, double topoCelula, double alturaCelula,
                    const QString &texto, Qt::Alignment alinhamento)
{
    const double esquerda = alinhamento == Qt::AlignLeft ? c.valorEsquerda : c.esquerda;
    TextElement &titulo = onde.addMemo(QRectF(esquerda, topoCelula, c.direita - esquerda, alturaCelula));
    titulo.setCaption(texto);
    titulo.setStretches(false);
    estilo(titulo, 8, true, alinhamento);
    titulo.setAlignment(alinhamento | Qt::AlignVCenter);
}

// A boxed legend list under a silver title: one DESCRICAO a row between two lines,
// closed by a line after the last row. Stays on one page where it fits.
reporting::SubReport &legenda(reporting::Band &banda, reporting::DataSource &pipeline, const QString &titulo,
                              double topo, double alturaTitulo, double topoCaixa)
{
    reporting::SubReport &sub = banda.addSubReport(QRectF(0, topo, kLarguraLegenda + 0.265, 5.292));
    sub.setKeepsTogether(true);
    reporting::Report &filho = sub.report();
    filho.setDataSource(&pipeline);

    reporting::Band &cabecalho = filho.title();
    cabecalho.setHeight(alturaTitulo);
    caixa(cabecalho, 0.265, topoCaixa, kLarguraLegenda - 0.265, 5.292, prata()).setBorderWidthPt(kEspessura);
    rotulo(cabecalho, titulo, 2.117, topoCaixa + (5.292 - altura(9)) / 2, 100, 9, true);

    reporting::Band &linha = filho.detail();
    linha.setHeight(kAlturaLinhaLegenda);
    linhaVertical(linha, 0.265, 0, kAlturaLinhaLegenda);
    campo(linha, QStringLiteral("DESCRICAO"), 2.117, (kAlturaLinhaLegenda - altura(8)) / 2, 103.188, 8);
    linhaVertical(linha, kLarguraLegenda, 0, kAlturaLinhaLegenda);

    reporting::Band &fim = filho.summary();
    fim.setHeight(0.265);
    linhaHorizontal(fim, 0.265, 0, kLarguraLegenda - 0.265);
    return sub;
}

} // namespace

R08TabelaResumo::R08TabelaResumo(reporting::Band &banda, const Pipelines &pipelines)
{
    // The summary band holds only the table, once, on a page of its own.
    banda.setHeight(11.377);
    banda.setMayGrow(true);
    banda.setStartsNewPage(true);
    ppSubReport5 = &banda.addSubReport(QRectF(0, 3.175, kLarguraUtil, banda.height() - 3.175));
    ppSubReport5->setKeepsTogether(true);
    ppSubReport5->report().setDataSource(&pipelines.resumo);
    montaTitulos();
    montaLinha();
    montaTotais();
    montaLegendas(pipelines);
    montaAssinaturas();
}

void R08TabelaResumo::montaTitulos()
{
    // The header cells head every page the table runs on to, the first as before.
    reporting::Band &ppTitleBand1 = ppSubReport5->report().columnHeader();
    ppTitleBand1.setHeight(kAlturaTitulo);
    celulas(ppTitleBand1);
    auto celula = [&](reporting::ElementContainer &onde, const Coluna &c, const QString &texto,
                      Qt::Alignment alinhamento) {
        caixaCelula(onde, c, 0, kAlturaTitulo, prata());
        tituloNaCelula(onde, c, 0, kAlturaTitulo, texto, alinhamento);
    };
    celula(ppTitleBand1, kCamara, QStringLiteral("Câmara"), Qt::AlignLeft);
    celula(ppTitleBand1, kHabilitacao, QStringLiteral("Habilitação"), Qt::AlignHCenter);
    ppRegionResumoConformePara = &ppTitleBand1.addRegion(
        QRectF(kConformePara.esquerda, 0, kConformePara.largura(), kAlturaTitulo));
    celula(*ppRegionResumoConformePara, kConformePara, QStringLiteral("Conforme Para"), Qt::AlignHCenter);
    celula(ppTitleBand1, kMotivo, QStringLiteral("Motivo Desclassificação"), Qt::AlignHCenter);
    celula(ppTitleBand1, kTotal, QStringLiteral("Total"), Qt::AlignRight);
    celula(ppTitleBand1, kDesclassificadas, QStringLiteral("Desclassificadas Abate"), Qt::AlignHCenter);
    celula(ppTitleBand1, kHabilitadas, QStringLiteral("Habilitadas p/ Exportação"), Qt::AlignHCenter);
}

void R08TabelaResumo::montaLinha()
{
    reporting::Band &ppDetailBand7 = ppSubReport5->report().detail();
    ppDetailBand7.setHeight(kAlturaLinha);
    ppDetailBand7.setMayGrow(true);
    // The row lines continue the rules of the header cells and of the totals line.
    for (const Coluna *c : {&kCamara, &kHabilitacao, &kConformePara, &kMotivo, &kTotal, &kDesclassificadas,
                            &kHabilitadas})
        linhaVertical(ppDetailBand7, c->esquerda, 0, kAlturaLinha).setStretchesWithParent(true);
    linhaVertical(ppDetailBand7, kHabilitadas.direita, 0, kAlturaLinha).setStretchesWithParent(true);

    auto texto = [&](const Coluna &c, const QString &nome) {
        campo(ppDetailBand7, nome, c.valorEsquerda, kTopoValor, c.valorLargura, 8);
    };
    auto numero = [&](const Coluna &c, const QString &nome) {
        valor(ppDetailBand7, nome, c.valorEsquerda, kTopoValor, c.valorLargura, 8, false, Qt::AlignRight);
    };
    // Texts of any length wrap anywhere, blank lines kept, and grow the row.
    auto memo = [](reporting::ElementContainer &onde, const Coluna &c, const QString &nome) {
        TextElement &texto = onde.addMemo(QRectF(c.valorEsquerda, kTopoValor, c.valorLargura, altura(8)), nome);
        texto.setWrap(TextElement::Wrap::AnyCharacter);
        estilo(texto, 8, false, Qt::AlignLeft);
    };
    texto(kCamara, QStringLiteral("CAMARA"));
    texto(kHabilitacao, QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"));
    ppRegionResumoDadosConformePara = &ppDetailBand7.addRegion(
        QRectF(kConformePara.valorEsquerda, kTopoValor, kConformePara.valorLargura, altura(8)));
    memo(*ppRegionResumoDadosConformePara, kConformePara, QStringLiteral("STATUS"));
    memo(ppDetailBand7, kMotivo, QStringLiteral("ANOMALIAS"));
    numero(kTotal, QStringLiteral("TOTAL_CAMARA"));
    numero(kDesclassificadas, QStringLiteral("DESCLASSIFICADOS"));
    numero(kHabilitadas, QStringLiteral("CLASSIFICADOS"));
}

void R08TabelaResumo::montaTotais()
{
    reporting::Band &ppSummaryBand5 = ppSubReport5->report().summary();
    ppSummaryBand5.setHeight(kAlturaSumario);
    ppSummaryBand5.setMayGrow(true);
    celulas(ppSummaryBand5);
    const double topoTexto = (kAlturaTotais - altura(8)) / 2;
    auto total = [&](const Coluna &c, const QString &nome) {
        caixaCelula(ppSummaryBand5, c, 0, kAlturaTotais);
        TextElement &soma = ppSummaryBand5.addCalc(TextElement::Calc::Sum, nome,
                                                   QRectF(c.valorEsquerda, topoTexto, c.valorLargura, altura(8)));
        return &estilo(soma, 8, false, Qt::AlignRight);
    };
    caixaCelula(ppSummaryBand5, kCamara, 0, kAlturaTotais);
    rotulo(ppSummaryBand5, QStringLiteral("Total"), kCamara.valorEsquerda, topoTexto, kCamara.valorLargura, 8, true,
           Qt::AlignRight);
    caixaCelula(ppSummaryBand5, kHabilitacao, 0, kAlturaTotais);
    ppRegionResumoTotalConformePara = &ppSummaryBand5.addRegion(
        QRectF(kConformePara.esquerda, 0, kConformePara.largura(), kAlturaTotais));
    caixaCelula(*ppRegionResumoTotalConformePara, kConformePara, 0, kAlturaTotais);
    caixaCelula(ppSummaryBand5, kMotivo, 0, kAlturaTotais);
    ppDBCalc4 = total(kTotal, QStringLiteral("TOTAL_CAMARA"));
    ppDBCalc5 = total(kDesclassificadas, QStringLiteral("DESCLASSIFICADOS"));
    ppDBCalc6 = total(kHabilitadas, QStringLiteral("CLASSIFICADOS"));
}

void R08TabelaResumo::montaLegendas(const Pipelines &pipelines)
{
    reporting::Band &ppSummaryBand5 = ppSubReport5->report().summary();
    ppSubReport6 = &legenda(ppSummaryBand5, pipelines.habilitacoes, QStringLiteral("Legenda Habilitações"), 8.996,
                            6.35, 1.058);
    ppSubReport3 = &legenda(ppSummaryBand5, pipelines.conformePara, QStringLiteral("Legenda Conforme Para"), 0,
                            8.731, 3.178);
    ppSubReport3->placeBelow(*ppSubReport6, 2.66);
    // Without "Conforme Para" the anomaly legend moves up to where that legend was.
    ppSubReport3->setGivesBackSpace(true);
    ppSubReport2 = &legenda(ppSummaryBand5, pipelines.anomalias, QStringLiteral("Legenda Anomalias"), 0, 6.35, 1.058);
    ppSubReport2->placeBelow(*ppSubReport3, 2.12);
}

void R08TabelaResumo::montaAssinaturas()
{
    reporting::Band &ppSummaryBand5 = ppSubReport5->report().summary();
    constexpr double kAltura = 22.49;
    ppRegionAssinatura = &ppSummaryBand5.addRegion(QRectF(0, kAlturaSumario - kAltura, 273.844, kAltura));
    ppRegionAssinatura->setAnchoredToBottom(true);
    constexpr double linha = 48.4;
    constexpr double comprimento = 81.756;
    for (const auto &[esquerda, titulo] : {std::pair{8.658, QStringLiteral("Inspetor da Rastreabilidade")},
                                           std::pair{185.483, QStringLiteral("Supervisor da Rastreabilidade")}}) {
        linhaHorizontal(*ppRegionAssinatura, esquerda, linha, comprimento);
        rotulo(*ppRegionAssinatura, titulo, esquerda, linha + 0.794, comprimento, 8, false, Qt::AlignHCenter);
    }
}

} // namespace r08
