#include "R08TabelaCarcacas.h"

#include "R08Leiaute_p.h"
#include "reporting/Band.h"
#include "reporting/Report.h"
#include "reporting/SubReport.h"

namespace r08 {

using namespace leiaute;

namespace {

// A column of the table: its box, left to right. Neighbours overlap and share one
// rule; a text is given its whole cell and keeps the cells' margin from the rules.
struct Coluna
{
    double esquerda, direita;
    double largura() const { return direita - esquerda; }
};

const Coluna kLote{0.0, 6.08};
const Coluna kSequencia{5.82, 14.02};
const Coluna kBanda{13.76, 21.96};
const Coluna kHabilitacao{21.70, 34.40};
const Coluna kSisbov{34.13, 55.83};
const Coluna kMotivo{55.56, 70.37};
const Coluna kConformePara{70.11, 139.69};

constexpr double kLarguraColuna = 145.325;
constexpr double kAlturaCabecalho = 8.202;
constexpr double kTopoCaixaCabecalho = 1.323;
constexpr double kAlturaLinha = 2.91;
constexpr double kAlturaTotalLote = 3.175;

} // namespace

R08TabelaCarcacas::R08TabelaCarcacas(reporting::Band &banda, reporting::DataSource &pipeline)
{
    // The band holds only the table, once per master row.
    banda.setHeight(5.027);
    banda.setMayGrow(true);
    ppSubReport4 = &banda.addSubReport(QRectF(0, 0, kLarguraUtil, banda.height()));
    reporting::Report &ppChildReport4 = ppSubReport4->report();
    ppChildReport4.setDataSource(&pipeline);
    ppChildReport4.setColumns(2, kLarguraColuna, 0, kLarguraColuna);
    ppChildReport4.setTraversal(reporting::Report::Traversal::TopToBottom);
    montaCabecalho();
    montaLinha();
    montaTotalLote();
}

void R08TabelaCarcacas::montaCabecalho()
{
    reporting::Band &ppColumnHeaderBand1 = ppSubReport4->report().columnHeader();
    ppColumnHeaderBand1.setHeight(kAlturaCabecalho);
    celulas(ppColumnHeaderBand1);
    const double alturaCaixa = kAlturaCabecalho - kTopoCaixaCabecalho;
    const double umaLinha = kTopoCaixaCabecalho + (alturaCaixa - altura(7)) / 2;
    auto titulo = [&](const Coluna &c, const QString &texto, Qt::Alignment alinhamento, bool negrito = false) {
        caixa(ppColumnHeaderBand1, c.esquerda, kTopoCaixaCabecalho, c.largura(), alturaCaixa);
        rotulo(ppColumnHeaderBand1, texto, c.esquerda, umaLinha, c.largura(), 7, negrito, alinhamento);
    };
    titulo(kLote, QStringLiteral("Lote"), Qt::AlignRight);
    titulo(kSequencia, QStringLiteral("Seq."), Qt::AlignRight);
    titulo(kBanda, QStringLiteral("Banda"), Qt::AlignRight);
    titulo(kHabilitacao, QStringLiteral("Habilitação"), Qt::AlignHCenter);
    titulo(kSisbov, QStringLiteral("SISBOV"), Qt::AlignHCenter, true);

    caixa(ppColumnHeaderBand1, kMotivo.esquerda, kTopoCaixaCabecalho, kMotivo.largura(), alturaCaixa);
    const double duasLinhas = kTopoCaixaCabecalho + (alturaCaixa - 2 * altura(7)) / 2;
    rotulo(ppColumnHeaderBand1, QStringLiteral("Motivo Des-"), kMotivo.esquerda, duasLinhas, kMotivo.largura(), 7,
           false, Qt::AlignHCenter);
    rotulo(ppColumnHeaderBand1, QStringLiteral("classificação"), kMotivo.esquerda, duasLinhas + altura(7),
           kMotivo.largura(), 7, false, Qt::AlignHCenter);

    // ppShape33 and ppLabel17 print whatever the check box says; the region over them
    // only holds a second caption at the same place.
    titulo(kConformePara, QStringLiteral("Conforme Para"), Qt::AlignHCenter);
    ppRegionConformePara = &ppColumnHeaderBand1.addRegion(
        QRectF(kConformePara.esquerda, kTopoCaixaCabecalho, kConformePara.largura(), alturaCaixa));
    rotulo(*ppRegionConformePara, QStringLiteral("Conforme Para"), kConformePara.esquerda, umaLinha,
           kConformePara.largura(), 7, false, Qt::AlignHCenter);
}

void R08TabelaCarcacas::montaLinha()
{
    ppDetailBand6 = &ppSubReport4->report().detail();
    ppDetailBand6->setHeight(kAlturaLinha);
    ppDetailBand6->setMayGrow(true);
    celulas(*ppDetailBand6);
    // The cells of a row grow with the row when its "Conforme Para" text wraps.
    // Numbers print whole; the texts are cut at the last code that fits the cell. The
    // cells are drawn as frames only: on white paper that is a white box, at a fifth
    // less painting on a report of thousands of rows.
    auto celula = [&](const Coluna &c, const QString &nome, Qt::Alignment alinhamento, bool texto, double pontos = 7) {
        caixa(*ppDetailBand6, c.esquerda, 0, c.largura(), kAlturaLinha, QColor()).setStretchesWithParent(true);
        const double topo = qMax(0.0, (kAlturaLinha - altura(pontos)) / 2);
        (texto ? campo : valor)(*ppDetailBand6, nome, c.esquerda, topo, c.largura(), pontos, false,
                                alinhamento, nullptr);
    };
    celula(kLote, QStringLiteral("SEQ_LOTE"), Qt::AlignRight, false);
    celula(kSequencia, QStringLiteral("SEQUENCIA_ABATE"), Qt::AlignRight, false);
    celula(kBanda, QStringLiteral("BANDA"), Qt::AlignRight, false);
    celula(kHabilitacao, QStringLiteral("CLASSIFICACAO"), Qt::AlignLeft, true);
    celula(kSisbov, QStringLiteral("NUMERO_DIA"), Qt::AlignHCenter, false, 5);
    celula(kMotivo, QStringLiteral("ANOMALIAS"), Qt::AlignHCenter, true);

    ppRegionDadosConformePara = &ppDetailBand6->addRegion(QRectF(70.373, 0, 69.058, kAlturaLinha));
    ppShape45 = &caixa(*ppRegionDadosConformePara, kConformePara.esquerda, 0, kConformePara.largura(), kAlturaLinha);
    ppShape45->setStretchesWithParent(true);
    ppDBText4 = &ppRegionDadosConformePara->addMemo(
        QRectF(kConformePara.esquerda, 0, kConformePara.largura(), kAlturaLinha),
        QStringLiteral("STATUS"));
    estilo(*ppDBText4, 7, false, Qt::AlignHCenter);
}

void R08TabelaCarcacas::montaTotalLote()
{
    ppGroup1 = &ppSubReport4->report().addGroup(QStringLiteral("SEQ_LOTE"));
    ppGroup1->setKeepsTogether(true);
    reporting::Band &ppGroupFooterBand1 = ppGroup1->footer();
    ppGroupFooterBand1.setHeight(kAlturaTotalLote);
    ppRegionTotalPorLote = &ppGroupFooterBand1.addRegion(QRectF(0, 0, 139.701, kAlturaTotalLote));
    caixa(*ppRegionTotalPorLote, 0, 0, 139.701, kAlturaTotalLote);
    rotulo(*ppRegionTotalPorLote, QStringLiteral("TOTAL:"), 1.323, 0, 9.0, 7);
    ppDBCalc1 = &ppRegionTotalPorLote->addCalc(reporting::TextElement::Calc::Count, QStringLiteral("SEQUENCIA_ABATE"),
                                               QRectF(11.113, 0, 7.144, altura(7)), ppGroup1);
    estilo(*ppDBCalc1, 7, false, Qt::AlignRight);
    ppDBCalc1->setDisplayFormat(QStringLiteral("#,0;-#,0"));
}

} // namespace r08
