#include "R08MapaCamaras.h"

#include "R08Campos.h"
#include "R08Leiaute_p.h"
#include "R08MapaDados.h"
#include "reporting/DisplayFormat.h"
#include "reporting/Report.h"
#include "reporting/SubReport.h"

#include <algorithm>
#include <cmath>

namespace r08 {

using namespace leiaute;

namespace {

// A tile at full size; the grid shrinks it evenly, never below kEscalaMinima.
constexpr double kLargura = 92.0;
constexpr double kAltura = 40.0;
constexpr double kEspaco = 3.0; // between tiles, at full size
constexpr double kEscalaMinima = 0.5;
constexpr double kAlturaLegenda = 8.0;
constexpr double kLarguraLegenda = 16.0; // one destination in the legend

QString numero(int valor)
{
    return reporting::DisplayFormat::number(valor, QStringLiteral("#,0"));
}

} // namespace

R08MapaCamaras::R08MapaCamaras(reporting::Band &banda, R08MapaDados &dados, const R08Campos &campos)
    : m_dados(dados), m_campos(campos)
{
    ppSubReportMapa = &banda.addSubReport(QRectF(0, 0, kLarguraUtil, 1));
    m_mapa = &ppSubReportMapa->report();
    m_mapa->setDataSource(&m_dados);
    m_mapa->setTraversal(reporting::Report::Traversal::LeftToRight);
    banda.setHeight(1);
    montaLegenda();
    montaQuadro();
}

reporting::BarElement::Segment R08MapaCamaras::aparencia(int destino)
{
    // Fills of different lightness and hatchings that differ from a neighbour's, so
    // that the parts stay apart in grey as well.
    static const QColor cores[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0x59, 0xa1, 0x4f),
                                   QColor(0xed, 0xc9, 0x48), QColor(0xb0, 0x7a, 0xa1), QColor(0x76, 0xb7, 0xb2),
                                   QColor(0xe1, 0x57, 0x59), QColor(0x9c, 0x75, 0x5f)};
    using Hatch = reporting::BarElement::Hatch;
    static const Hatch hachuras[] = {Hatch::None, Hatch::Diagonal, Hatch::Horizontal,
                                     Hatch::BackDiagonal, Hatch::Vertical, Hatch::Cross};
    reporting::BarElement::Segment s;
    s.fill = cores[destino % std::size(cores)];
    s.hatch = hachuras[destino % std::size(hachuras)];
    return s;
}

void R08MapaCamaras::montaLegenda()
{
    reporting::Band &cabecalho = m_mapa->columnHeader();
    cabecalho.setHeight(kAlturaLegenda);
    rotulo(cabecalho, QStringLiteral("Mapa das Câmaras"), 0, 1, 60, 11, true);
    rotulo(cabecalho, QStringLiteral("Habilitações:"), 62, 1.8, 22, 8, true);
    m_legenda = &cabecalho.addBar(QRectF(85, 1, kLarguraLegenda, 5));
    m_legenda->font().pointSize = 7;
    m_legenda->font().bold = true;
}

template<class T> T &R08MapaCamaras::escalavel(T &elemento, double pontos)
{
    m_quadro.push_back({&elemento, elemento.rect(), pontos});
    return elemento;
}

void R08MapaCamaras::montaQuadro()
{
    reporting::Band &quadro = m_mapa->detail();
    quadro.setBeforePrint([this] { ppDetailBandMapaBeforePrint(); });

    escalavel(caixa(quadro, 0, 0, kLargura, kAltura));
    escalavel(caixa(quadro, 0.2, 0.2, kLargura - 0.4, 6.5, prata(), QColor()));
    escalavel(campo(quadro, QStringLiteral("CAMARA"), 1.5, 1.2, 60, 10, true), 10);
    escalavel(caixa(quadro, 63, 0.2, kLargura - 63.2, 6.5, Qt::black, QColor()));
    escalavel(valor(quadro, QStringLiteral("MATURACAO"), 63, 1.8, kLargura - 63.2, 7, true, Qt::AlignHCenter), 7)
        .setColor(Qt::white);

    escalavel(valor(quadro, QStringLiteral("METADES"), 2, 8, 36, 20, true), 20)
        .setDisplayFormat(QStringLiteral("#,0"));
    m_quadro.back().base.setHeight(8);
    m_unidade = &escalavel(rotulo(quadro, QString(), 2, 16, 40, 7), 7);

    m_caixaSequestro = &escalavel(caixa(quadro, 64, 8.5, 26, 4.5, QColor(0xff, 0xe6, 0x99)));
    m_caixaSequestro->setBorderWidthPt(1);
    m_sequestro = &escalavel(valor(quadro, QStringLiteral("SEQUESTRO"), 64, 9.2, 26, 7, true, Qt::AlignHCenter), 7);
    m_capacidade = &escalavel(rotulo(quadro, QString(), 44, 13.5, 46, 7, false, Qt::AlignRight), 7);
    m_ocupacao = &escalavel(quadro.addBar(QRectF(44, 17, 46, 2.6)));
    m_ocupacao->setBackground(QColor(0xee, 0xee, 0xee));

    m_destinos = &escalavel(quadro.addBar(QRectF(2, 21, kLargura - 4, 6)), 7);
    m_destinos->font().bold = true;

    m_lotes = &escalavel(rotulo(quadro, QString(), 2, 28.5, 24, 7), 7);
    m_naoConformes = &escalavel(rotulo(quadro, QString(), 26, 28.5, 32, 7), 7);
    m_comAnomalias = &escalavel(rotulo(quadro, QString(), 58, 28.5, 32, 7, false, Qt::AlignRight), 7);
    escalavel(valor(quadro, QStringLiteral("ESTADO"), 2, 33.5, 60, 8, true), 8);
}

void R08MapaCamaras::prepara(double areaHeight)
{
    const int n = std::max(1, int(m_dados.camaras().size()));
    const double area = areaHeight - kAlturaLegenda;
    const auto escalaDe = [](int colunas) {
        return std::min(1.0, (kLarguraUtil - (colunas - 1) * kEspaco) / (colunas * kLargura));
    };
    // From three tiles a row (full size) to the least size, the first grid that holds
    // every tile on one page; at the least size the map runs on to more pages.
    int colunas = 3;
    double escala = escalaDe(colunas);
    while (escala > kEscalaMinima) {
        const int linhas = (n + colunas - 1) / colunas;
        if (linhas * (kAltura * escala + kEspaco) <= area + 1e-6)
            break;
        const double menor = escalaDe(colunas + 1);
        if (menor < kEscalaMinima) {
            escala = kEscalaMinima;
            colunas = int((kLarguraUtil + kEspaco) / (kLargura * kEscalaMinima + kEspaco));
            break;
        }
        ++colunas;
        escala = menor;
    }
    m_colunas = colunas;
    m_escala = escala;

    const double largura = kLargura * escala;
    m_mapa->setColumns(colunas, largura, 0, (kLarguraUtil - largura) / std::max(1, colunas - 1));
    if (colunas == 1)
        m_mapa->setColumns(1, largura);
    m_mapa->detail().setHeight(kAltura * escala + kEspaco);
    for (const Escalavel &e : m_quadro) {
        const QRectF &b = e.base;
        e.elemento->setRect(QRectF(b.x() * escala, b.y() * escala, b.width() * escala, b.height() * escala));
        if (e.pontos > 0) {
            if (e.elemento->kind() == reporting::Element::Kind::Bar)
                static_cast<reporting::BarElement *>(e.elemento)->font().pointSize = e.pontos * escala;
            else
                static_cast<reporting::TextElement *>(e.elemento)->font().pointSize = e.pontos * escala;
        }
    }

    m_unidade->setCaption(R08MapaDados::unidade(m_campos));
    const QStringList &destinos = m_dados.destinos();
    QVector<reporting::BarElement::Segment> legenda;
    for (int i = 0; i < destinos.size(); ++i) {
        reporting::BarElement::Segment s = aparencia(i);
        s.value = 1;
        s.label = destinos.at(i);
        legenda.append(s);
    }
    m_legenda->setSegments(legenda);
    const double espaco = kLarguraUtil - m_legenda->rect().left();
    m_legenda->setRect(QRectF(m_legenda->rect().left(), m_legenda->rect().top(),
                              std::min(espaco, kLarguraLegenda * std::max<qsizetype>(1, destinos.size())),
                              m_legenda->rect().height()));
    m_legenda->setVisible(!destinos.isEmpty());
}

void R08MapaCamaras::ppDetailBandMapaBeforePrint()
{
    if (m_dados.camaras().isEmpty())
        return;
    const R08MapaDados::Camara &c = m_dados.atual();
    m_caixaSequestro->setVisible(c.sequestro);
    m_sequestro->setVisible(c.sequestro);

    m_capacidade->setVisible(c.capacidade.has_value());
    m_ocupacao->setVisible(c.capacidade.has_value());
    if (c.capacidade) {
        m_capacidade->setCaption(QStringLiteral("Capacidade %1 - ocupação %2 %")
                                     .arg(numero(*c.capacidade), numero(*R08MapaDados::ocupacao(c))));
        reporting::BarElement::Segment cheio;
        cheio.value = c.metades;
        // Over the capacity the gauge turns dark.
        cheio.fill = c.metades > *c.capacidade ? QColor(0x80, 0x20, 0x20) : QColor(0x60, 0x60, 0x60);
        m_ocupacao->setSegments({cheio});
        m_ocupacao->setScale(*c.capacidade);
    }

    QVector<reporting::BarElement::Segment> partes;
    for (const R08MapaDados::Destino &d : c.destinos) {
        reporting::BarElement::Segment s = aparencia(int(m_dados.destinos().indexOf(d.sigla)));
        s.value = d.metades;
        s.label = d.sigla;
        partes.append(s);
    }
    m_destinos->setSegments(partes);
    m_destinos->setVisible(!partes.isEmpty());

    m_lotes->setCaption(QStringLiteral("Lotes: ") + numero(c.lotes));
    m_naoConformes->setCaption(QStringLiteral("Não conformes: ") + numero(c.naoConformes));
    m_comAnomalias->setCaption(QStringLiteral("Com anomalias: ") + numero(c.comAnomalias));
}

} // namespace r08
