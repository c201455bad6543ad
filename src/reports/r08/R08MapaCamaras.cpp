#include "R08MapaCamaras.h"

#include "R08Campos.h"
#include "R08Leiaute_p.h"
#include "R08MapaDados.h"
#include "reporting/DisplayFormat.h"
#include "reporting/Report.h"
#include "reporting/SubReport.h"
#include "reporting/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace r08 {

using namespace leiaute;

namespace {

// A tile at full size; the grid shrinks it evenly, never below kEscalaMinima.
constexpr double kLargura = 92.0;
constexpr double kAltura = 40.0;
constexpr double kEspaco = 3.0; // between tiles, at full size
// No text of the map is printed smaller than this: below it a map on paper is not
// read. The tile's smallest texts are kPontosMenores at full size, which sets how
// far the tiles may shrink; more chambers than fit then take more pages.
constexpr double kPontosMinimos = 6.0;
constexpr double kPontosMenores = 7.0;
constexpr double kEscalaMinima = kPontosMinimos / kPontosMenores;
// The legend: rows of a swatch and its destination's code beside it, from
// kInicioLegenda to the right edge, as many rows as the codes need.
constexpr double kAlturaLegenda = 8.0;
constexpr double kLinhaLegenda = 4.5;
constexpr double kInicioLegenda = 85.0;
constexpr double kAmostra = 7.0;  // swatch width
constexpr double kPontosLegenda = 7.0;
// The caption's box at full size: two lines of text where one does not hold it.
constexpr double kTopoLegendaCamara = 0.5;
constexpr double kLarguraLegendaCamara = 60.0;
constexpr double kAlturaLegendaCamara = 5.9;
constexpr double kPontosLegendaCamara = 10.0;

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
    // On a black-and-white printer a colour is only its lightness: the fills take
    // four clearly different lightness steps, and each step pairs with a different
    // hatching for every round of four, so that the first 24 destinations differ in
    // grey by lightness or by hatching, and neighbours in both. The hue, which only a
    // colour printer shows, turns by the golden angle.
    static const double luminancias[] = {0.86, 0.64, 0.42, 0.22};
    using Hatch = reporting::BarElement::Hatch;
    static const Hatch hachuras[] = {Hatch::None, Hatch::Diagonal, Hatch::Horizontal,
                                     Hatch::BackDiagonal, Hatch::Vertical, Hatch::Cross};
    const int degrau = destino % int(std::size(luminancias));
    const int rodada = destino / int(std::size(luminancias));
    const double matiz = std::fmod(0.58 + destino * 0.381966, 1.0);
    const auto luminancia = [](const QColor &c) { return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF(); };
    double baixo = 0, alto = 1;
    for (int i = 0; i < 30; ++i) {
        const double meio = (baixo + alto) / 2;
        (luminancia(QColor::fromHslF(matiz, 0.55, meio)) < luminancias[degrau] ? baixo : alto) = meio;
    }
    reporting::BarElement::Segment s;
    s.fill = QColor::fromHslF(matiz, 0.55, (baixo + alto) / 2).toRgb();
    s.hatch = hachuras[(degrau + rodada) % int(std::size(hachuras))];
    return s;
}

void R08MapaCamaras::montaLegenda()
{
    reporting::Band &cabecalho = m_mapa->columnHeader();
    cabecalho.setHeight(kAlturaLegenda);
    rotulo(cabecalho, QStringLiteral("Mapa das Câmaras"), 0, 1, 60, 11, true);
    m_habilitacoes = &rotulo(cabecalho, QStringLiteral("Habilitações:"), 62, 1.8, 22, 8, true);
}

void R08MapaCamaras::montaItensLegenda()
{
    const QStringList &destinos = m_dados.destinos();
    reporting::Band &cabecalho = m_mapa->columnHeader();
    while (m_itensLegenda.size() < std::size_t(destinos.size())) {
        reporting::BarElement &amostra = cabecalho.addBar(QRectF(0, 0, kAmostra, 3.6));
        reporting::TextElement &sigla = rotulo(cabecalho, QString(), 0, 0, 1, kPontosLegenda, true);
        m_itensLegenda.push_back({&amostra, &sigla});
    }
    // Each code whole beside its swatch, in as many rows as they need.
    reporting::FontSpec fonte;
    fonte.pointSize = kPontosLegenda;
    fonte.bold = true;
    const reporting::TextMetrics medida(fonte);
    double x = kInicioLegenda;
    double y = 1.2;
    for (std::size_t i = 0; i < m_itensLegenda.size(); ++i) {
        const ItemLegenda &item = m_itensLegenda.at(i);
        const bool usado = i < std::size_t(destinos.size());
        item.amostra->setVisible(usado);
        item.sigla->setVisible(usado);
        if (!usado)
            continue;
        const QString &codigo = destinos.at(qsizetype(i));
        const double largura = medida.width(codigo) + 0.5;
        const double passo = kAmostra + 1 + largura + 3;
        if (x > kInicioLegenda && x + passo - 3 > kLarguraUtil) {
            x = kInicioLegenda;
            y += kLinhaLegenda;
        }
        reporting::BarElement::Segment s = aparencia(int(i));
        s.value = 1;
        item.amostra->setSegments({s});
        item.amostra->setRect(QRectF(x, y, kAmostra, 3.6));
        item.sigla->setCaption(codigo);
        item.sigla->setRect(QRectF(x + kAmostra + 1, y + 0.1, largura, altura(kPontosLegenda)));
        x += passo;
    }
    cabecalho.setHeight(std::max(kAlturaLegenda, y + kLinhaLegenda + 2));
    m_habilitacoes->setVisible(!destinos.isEmpty());
}

double R08MapaCamaras::alturaLegenda() const
{
    return m_mapa->columnHeader().height();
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
    // The caption is set per tile (ajustaLegendaCamara): whole, on one line or two,
    // in the largest size that holds it.
    m_legendaCamara = &escalavel(quadro.addMemo(QRectF(1.5, kTopoLegendaCamara, kLarguraLegendaCamara,
                                                       kAlturaLegendaCamara)));
    m_legendaCamara->setStretches(false);
    m_legendaCamara->font().bold = true;
    m_legendaCamara->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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

    m_destinos = &escalavel(quadro.addBar(QRectF(2, 21, kLargura - 4, 6)), kPontosMenores);
    m_destinos->font().bold = true;

    m_lotes = &escalavel(rotulo(quadro, QString(), 2, 28.5, 24, 7), 7);
    m_naoConformes = &escalavel(rotulo(quadro, QString(), 26, 28.5, 32, 7), 7);
    m_comAnomalias = &escalavel(rotulo(quadro, QString(), 58, 28.5, 32, 7, false, Qt::AlignRight), 7);
    escalavel(valor(quadro, QStringLiteral("ESTADO"), 2, 33.5, 60, 8, true), 8);
}

void R08MapaCamaras::prepara(double areaHeight)
{
    montaItensLegenda();
    const int n = std::max(1, int(m_dados.camaras().size()));
    const double area = areaHeight - alturaLegenda();
    const auto escalaDe = [](int colunas) {
        return std::min(1.0, (kLarguraUtil - (colunas - 1) * kEspaco) / (colunas * kLargura));
    };
    const auto cabem = [area](int colunas, double escala, int n) {
        return ((n + colunas - 1) / colunas) * (kAltura * escala + kEspaco) <= area + 1e-6;
    };
    // From three tiles a row (full size) on, the first grid that holds every tile on
    // one page; where a row of one more tile would be too small to read, the tiles
    // of this row shrink as far as they must, down to the least size, past which
    // the map runs on to more pages.
    int colunas = 3;
    double escala = escalaDe(colunas);
    while (!cabem(colunas, escala, n)) {
        const double menor = escalaDe(colunas + 1);
        if (menor < kEscalaMinima) {
            const int linhas = (n + colunas - 1) / colunas;
            const double numaPagina = (area / linhas - kEspaco) / kAltura - 1e-6;
            if (numaPagina >= kEscalaMinima) {
                escala = std::min(numaPagina, escala);
                break;
            }
            // Several pages: as many rows a page as the least size gives, and the
            // tiles as large as those rows allow.
            const int porPagina = std::max(1, int((area + 1e-6) / (kAltura * kEscalaMinima + kEspaco)));
            escala = std::clamp((area / porPagina - kEspaco) / kAltura - 1e-6, kEscalaMinima, escala);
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
            const double pontos = std::max(kPontosMinimos, e.pontos * escala);
            if (e.elemento->kind() == reporting::Element::Kind::Bar)
                static_cast<reporting::BarElement *>(e.elemento)->font().pointSize = pontos;
            else
                static_cast<reporting::TextElement *>(e.elemento)->font().pointSize = pontos;
        }
    }

    m_unidade->setCaption(m_campos.considerar_carcaca_A_AB != 0 ? QStringLiteral("meias carcaças")
                                                                : QStringLiteral("carcaças"));
}

void R08MapaCamaras::ajustaLegendaCamara(const QString &texto)
{
    // Whole first: on one line or broken at words over two, in the largest size
    // from the full one down to the least; a caption that holds at no size keeps
    // the lines that fit at the least size, the last one ending in an ellipsis.
    const QRectF caixa = m_legendaCamara->rect();
    reporting::FontSpec fonte = m_legendaCamara->font();
    const double maior = std::max(kPontosMinimos, kPontosLegendaCamara * m_escala);
    for (double pontos = maior; pontos >= kPontosMinimos - 1e-9; pontos -= 0.5) {
        fonte.pointSize = std::max(kPontosMinimos, pontos);
        const reporting::TextMetrics medida(fonte);
        const QStringList linhas = medida.wrap(texto, caixa.width(), false);
        const QStringList palavras = texto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool palavrasInteiras = std::none_of(palavras.cbegin(), palavras.cend(), [&](const QString &p) {
            return medida.width(p) > caixa.width();
        });
        if (palavrasInteiras && linhas.size() * medida.lineHeight() <= caixa.height() + 1e-6) {
            m_legendaCamara->font().pointSize = fonte.pointSize;
            m_legendaCamara->setCaption(texto);
            return;
        }
    }
    fonte.pointSize = kPontosMinimos;
    const reporting::TextMetrics medida(fonte);
    const int cabem = std::max(1, int((caixa.height() + 1e-6) / medida.lineHeight()));
    QStringList linhas = medida.wrap(texto, caixa.width(), false).mid(0, cabem);
    const QString reticencias = QStringLiteral("…");
    QString ultima = linhas.isEmpty() ? QString() : linhas.takeLast();
    while (!ultima.isEmpty() && medida.width(ultima + reticencias) > caixa.width())
        ultima.chop(1);
    linhas.append(ultima.trimmed() + reticencias);
    m_legendaCamara->font().pointSize = kPontosMinimos;
    m_legendaCamara->setCaption(linhas.join(QLatin1Char('\n')));
}

void R08MapaCamaras::ppDetailBandMapaBeforePrint()
{
    if (m_dados.camaras().isEmpty())
        return;
    const R08MapaDados::Camara &c = m_dados.atual();
    ajustaLegendaCamara(c.camara);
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
