#pragma once

#include "reporting/BarElement.h"

#include <QRectF>
#include <vector>

namespace reporting {
class Band;
class Report;
class SubReport;
class TextElement;
class ShapeElement;
class Element;
} // namespace reporting

namespace r08 {

class R08MapaDados;
struct R08Campos;

// The chamber map: one tile per chamber of the report on a grid, each with the
// chamber's caption, its halves, a bar of their destinations, the lots, the halves
// not conforming and with anomalies, the chamber's state and, where the plant keeps
// one, its fill against the capacity; the destinations' legend heads every map page.
// Built into a band of the main report (the tiles are the rows of a child report,
// left to right, so that a tile is never cut and a page too small for them all
// runs on to the next). The tile data and the fields are not owned.
class R08MapaCamaras
{
public:
    R08MapaCamaras(reporting::Band &banda, R08MapaDados &dados, const R08Campos &campos);

    // Lays the legend out for the day's destinations and sizes the tiles for the
    // chambers of the map: the largest that put every tile on one page of
    // areaHeight millimetres (the page less its header and footer), down to the
    // least size whose texts stay readable, past which the map takes more pages.
    void prepara(double areaHeight);

    // The colour and hatching of the n-th destination of the day, the same on every
    // tile and in the legend; the first 24 differ in grey as well.
    static reporting::BarElement::Segment aparencia(int destino);

    reporting::SubReport *ppSubReportMapa = nullptr;
    int colunas() const { return m_colunas; }
    double escala() const { return m_escala; }

private:
    void montaLegenda();
    void montaItensLegenda();
    double alturaLegenda() const;
    void montaQuadro();
    void ajustaLegendaCamara(const QString &texto);
    void ppDetailBandMapaBeforePrint();
    // Remembers an element's place (and its text's size) at full scale.
    template<class T> T &escalavel(T &elemento, double pontos = 0);

    struct Escalavel
    {
        reporting::Element *elemento;
        QRectF base;
        double pontos;
    };

    R08MapaDados &m_dados;
    const R08Campos &m_campos;
    reporting::Report *m_mapa = nullptr;
    std::vector<Escalavel> m_quadro;
    struct ItemLegenda
    {
        reporting::BarElement *amostra;
        reporting::TextElement *sigla;
    };
    std::vector<ItemLegenda> m_itensLegenda;
    reporting::TextElement *m_habilitacoes = nullptr;
    reporting::TextElement *m_legendaCamara = nullptr;
    reporting::TextElement *m_unidade = nullptr;
    reporting::ShapeElement *m_caixaSequestro = nullptr;
    reporting::TextElement *m_sequestro = nullptr;
    reporting::TextElement *m_capacidade = nullptr;
    reporting::BarElement *m_ocupacao = nullptr;
    reporting::BarElement *m_destinos = nullptr;
    reporting::TextElement *m_lotes = nullptr;
    reporting::TextElement *m_naoConformes = nullptr;
    reporting::TextElement *m_comAnomalias = nullptr;
    int m_colunas = 3;
    double m_escala = 1;
};

} // namespace r08
