/*
 * Lays out the landscape chamber-cooling report and turns it into pages, either whole, with an
 * optional map in front, or as the map alone. The constructor builds the fixed bands once and
 * hooks callbacks to them; each generation then applies the command's options, sizes the map if it
 * is to print, and runs the layout. During the layout the callbacks read R08Campos and the data
 * sets and adjust captions, filters and colours. The same object serves many generations, so
 * whatever one of them changes has to be set again or restored for the next.
 */
#include "R08Report.h"

#include "R08Campos.h"
#include "R08Dados.h"
#include "R08Leiaute_p.h"
#include "R08Parametros.h"
#include "locale/FormatSettings.h"
#include "reporting/Layout.h"
#include "reporting/SubReport.h"
#include "session/Settings.h"

namespace r08 {

using namespace leiaute;

namespace {

// In millimetres, used on all four sides. A 297 mm wide landscape page keeps 297 - 2 x 6.35 =
// 284.3 mm for the bands, and the positions below have to fit in that.
constexpr double kMargem = 6.35;

} // namespace

// The pipelines and ppRel are handed to carcacas, resumo and mapa while these are being
// constructed, so they must be declared before them in the class: members are initialised in
// declaration order, whatever the order written here. The data sets and campos are held by
// reference and must outlive the report.
R08Report::R08Report(R08Dados &dados, const R08Campos &campos, Logotipo logotipo)
    : ppBDEPipeline1(dados.cds_Relatorio),
      ppBDEPipeline2(dados.cds_classificado),
      ppBDEPipeline5(dados.cds_lotes),
      ppBDEPipeline4(dados.cds_Resumo),
      ppBDEPipeline3(dados.cds_Legenda),
      ppResumoConformePara(dados.cds_ConformePara),
      ppBDEPipeline6(dados.cds_LegendaAnomalias),
      carcacas(ppRel.detail(), ppBDEPipeline2),
      resumo(ppRel.summary(), {ppBDEPipeline4, ppBDEPipeline3, ppResumoConformePara, ppBDEPipeline6}),
      mapa(ppRel.title(), dados.mapa, campos),
      m_dados(dados),
      m_campos(campos),
      m_logotipo(std::move(logotipo))
{
    // The size is given upright, and the orientation on the next line turns it.
    ppRel.setPaperSize(QSizeF(210, 297));
    ppRel.setOrientation(reporting::Report::Orientation::Landscape);
    ppRel.setMargins(QMarginsF(kMargem, kMargem, kMargem, kMargem));
    ppRel.setDocumentTitle(QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
    ppRel.setDocumentCreator(QStringLiteral("R08"));
    ppRel.setPageDescription(QStringLiteral("Página %1 de %2"));
    ppRel.setDataSource(&ppBDEPipeline1);
    // This callback and the others that capture this keep the object's address, so the report must
    // not be moved or copied while ppRel can still call them.
    ppRel.setBeforePrint([this] { ppRelBeforePrint(); });

    montaCabecalhoPagina();
    // Creates ppGroup2, which the outline caption below dereferences, so it has to run first.
    montaCabecalhoCamara();

    // The file's bookmarks: each chamber where its header first prints, captioned as
    // the header reads, then the summary.
    ppGroup2->setOutlineCaption([this] { return m_dados.cds_Relatorio.value(QStringLiteral("CAMARA")).toString(); });
    ppRel.summary().setOutlineCaption([] { return QStringLiteral("Resumo"); });
    // The map, when asked for, comes before the chambers with a bookmark of its own.
    ppRel.title().setVisible(false);
    // Ends the map's page so that the first chamber starts on a fresh one; geraMapa lifts this for
    // its own run and puts it back.
    ppRel.title().setEndsPage(true);
    ppRel.title().setOutlineCaption([] { return QStringLiteral("Mapa das Câmaras"); });

    carcacas.ppDetailBand6->setBeforePrint([this] { ppDetailBand6BeforePrint(); });

    montaRodape();
}

R08Report::~R08Report() = default;

// Builds the page header and keeps pointers to the elements that later steps change: the logo, the
// filter captions and the quarantine note.
void R08Report::montaCabecalhoPagina()
{
    reporting::Band &ppHeaderBand2 = ppRel.pageHeader();
    ppHeaderBand2.setHeight(42.333);
    ppHeaderBand2.setMayGrow(true);
    ppHeaderBand2.setBeforePrint([this] { ppHeaderBand2BeforePrint(); });

    ppImage2 = &ppHeaderBand2.addImage(QRectF(0.529, 0, 40.746, 15.346));
    rotulo(ppHeaderBand2, QStringLiteral("Mapeamento de Câmaras de Resfriamento"), 179.917, 8.731, 104.511, 14, true);
    // The frame reaches the bottom of the band, 15.61 + 26.723 = 42.333, and stretches with it, so
    // that a long filter text which makes the band grow stays inside.
    caixa(ppHeaderBand2, 0, 15.61, kLarguraUtil, 26.723).setStretchesWithParent(true);
    caixa(ppHeaderBand2, 275.432, 35.454, 8.731, 6.615, prata(), QColor());
    rotulo(ppHeaderBand2, QStringLiteral("R08"), 275.961, 36.513, 7.673, 11, true, Qt::AlignRight);
    campo(ppHeaderBand2, QStringLiteral("SIF"), 166.423, 38.1, 106.892, 8, false, Qt::AlignRight);

    // Caption and value lines: captions end at 26.723, values start at 27.516.
    auto legenda = [&](const QString &texto, double topo) {
        // The width follows from the two edges: 1.0 + 25.723 = 26.723, where the captions end.
        rotulo(ppHeaderBand2, texto, 1.0, topo, 25.723, 8, true, Qt::AlignRight);
    };
    constexpr double kValor = 27.516;
    legenda(QStringLiteral("Linha Produção:"), 17.198);
    campo(ppHeaderBand2, QStringLiteral("DESCRICAO_LINHA"), kValor, 17.198, 108.479, 8);
    legenda(QStringLiteral("Data do Abate:"), 20.902);
    valor(ppHeaderBand2, QStringLiteral("DATA_ABATE"), kValor, 20.902, 40.0, 8)
        .setDisplayFormat(locale::FormatSettings::shortDateFormat());
    legenda(QStringLiteral("Habilitação:"), 24.606);
    // Captions replaced at each generation by the filters of the command.
    pplblProcedencia = &campo(ppHeaderBand2, QString(), kValor, 24.606, 49.213, 8);
    // A placeholder; ppRelBeforePrint overwrites it, and pplblLote's too, when printing starts.
    pplblProcedencia->setCaption(QStringLiteral("lblProcedencia"));
    legenda(QStringLiteral("Lote:"), 28.31);
    pplblLote = &campo(ppHeaderBand2, QString(), kValor, 28.31, 158.75, 8);
    pplblLote->setCaption(QStringLiteral("lblLote"));
    legenda(QStringLiteral("Câmara:"), 32.015);
    campo(ppHeaderBand2, QStringLiteral("DESCRICAOFILTROCAMARA"), kValor, 32.015, 159.015, 8);
    pplblIncluirCamaraSequestro =
        &rotulo(ppHeaderBand2, QStringLiteral("* Incluídas as Câmaras Sequestro"), kValor, 35.983, 60.0, 8);
    // Hidden until aplicaOpcoes decides for the command at hand.
    pplblIncluirCamaraSequestro->setVisible(false);
}

// Builds the group header printed for each ID_CAMARA, with the chamber's data, its carcass total
// and its lots.
void R08Report::montaCabecalhoCamara()
{
    ppGroup2 = &ppRel.addGroup(QStringLiteral("ID_CAMARA"));
    // The page header filters the lots and carcasses by the current chamber, which works only
    // while a page holds a single one. Without this break, a second chamber on the page would show
    // the first one's rows.
    ppGroup2->setStartsNewPage(true);
    ppGroup2->setReprintsHeader(true);
    ppGroup2->footer().setVisible(false);

    reporting::Band &ppGroupHeaderBand2 = ppGroup2->header();
    ppGroupHeaderBand2.setHeight(17.463);
    ppGroupHeaderBand2.setMayGrow(true);
    caixa(ppGroupHeaderBand2, 0, 0, kLarguraUtil, 17.463, QColor()).setStretchesWithParent(true);
    caixa(ppGroupHeaderBand2, 0.265, 0.265, 249.503, 5.556, prata(), QColor());
    // The dark ground for DESC_MATURACAO, whose text is set white below: the two colours have to
    // change together. It overlaps the grey box slightly, from 248.973 to 249.768, and is added
    // after it.
    caixa(ppGroupHeaderBand2, 248.973, 0.265, 35.454, 5.556, Qt::black, QColor());

    rotulo(ppGroupHeaderBand2, QStringLiteral("Câmara:"), 3.44, 1.058, 12.0, 8, true);
    campo(ppGroupHeaderBand2, QStringLiteral("CAMARA"), 15.61, 1.058, 88.106, 8, true);
    valor(ppGroupHeaderBand2, QStringLiteral("DESC_MATURACAO"), 250.296, 1.058, 32.279, 8, true, Qt::AlignHCenter)
        .setColor(Qt::white);
    rotulo(ppGroupHeaderBand2, QStringLiteral("Data Fechamento:"), 2.117, 6.35, 27.5, 8, true);
    valor(ppGroupHeaderBand2, QStringLiteral("DATA_FECHAMENTO_CAMARA"), 29.898, 6.35, 74.348, 8, true)
        .setDisplayFormat(locale::FormatSettings::shortDateFormat() + QStringLiteral(" hh:nn"));

    // The total is the carcass data set's, which the page header has narrowed to the
    // chamber: its first row carries the chamber's count.
    ppLabel18 = &rotulo(ppGroupHeaderBand2, QStringLiteral("Total de Carcaças na Câmara:"), 111.919, 6.35, 49.0, 8,
                        true);
    valor(ppGroupHeaderBand2, QStringLiteral("TOTAL_CAMARA"), 161.132, 6.35, 14.288, 8, false, Qt::AlignRight,
          &ppBDEPipeline2)
        .setBlankWhenZero(true);
    rotulo(ppGroupHeaderBand2, QStringLiteral("Identificação dos Lotes:"), 111.919, 10.319, 34.0, 8, true);

    // The chamber's lots, eight to a line, as many lines as needed.
    ppSubReport1 = &ppGroupHeaderBand2.addSubReport(QRectF(146.315, 10.054, 48.683, 3.969));
    reporting::Report &ppChildReport1 = ppSubReport1->report();
    // Reads cds_lotes, already narrowed to the chamber because the page header prints before this
    // group header.
    ppChildReport1.setDataSource(&ppBDEPipeline5);
    // Eight columns have seven steps between them: (39.032 - 3.81) / 7 is about 5.032, which
    // carries the last column from 3.81 to 39.032.
    ppChildReport1.setColumns(8, 5.033, 3.81, (39.032 - 3.81) / 7);
    ppChildReport1.setTraversal(reporting::Report::Traversal::LeftToRight);
    ppChildReport1.detail().setHeight(3.969);
    valor(ppChildReport1.detail(), QStringLiteral("LOTE"), 0.794, 0.397, 3.175, 7, false, Qt::AlignRight)
        .setBlankWhenZero(true);
}

// Builds the page footer. The issue date and its caption are kept in members because
// ppHeaderBand2BeforePrint shows or hides them; the page number needs no pointer, as nothing
// changes it later.
void R08Report::montaRodape()
{
    reporting::Band &ppFooterBand2 = ppRel.pageFooter();
    ppFooterBand2.setHeight(7.938);
    linhaHorizontal(ppFooterBand2, 0, 0, kLarguraUtil);
    constexpr double kTopo = 0.794;
    ppLabel34 = &rotulo(ppFooterBand2, session::Settings::vendorCaption(), 2.117, kTopo, 33.073, 8);
    rotulo(ppFooterBand2, QStringLiteral("Usuário:"), 61.389, kTopo, 11.6, 8, false, Qt::AlignRight);
    campo(ppFooterBand2, QStringLiteral("USUARIO"), 73.561, kTopo, 47.89, 8);
    ppLabel40 = &rotulo(ppFooterBand2, QStringLiteral("Emissão:"), 183.891, kTopo, 12.435, 8);
    ppSystemVariable2 = &ppFooterBand2.addSystemVariable(reporting::TextElement::SystemVariable::PrintDateTime,
                                                         QRectF(196.326, kTopo, 25.95, altura(8)));
    ppSystemVariable2->setDisplayFormat(locale::FormatSettings::shortDateFormat() + QStringLiteral(" hh:nn:ss"));
    estilo(*ppSystemVariable2, 8, false, Qt::AlignLeft);
    estilo(ppFooterBand2.addSystemVariable(reporting::TextElement::SystemVariable::PageNofM,
                                           QRectF(271.998, kTopo, 11.176, altura(8))),
           8, false, Qt::AlignRight);
}

// Sets each visibility to true or false instead of only switching things on, so that nothing
// carries over from an earlier command on the same report.
void R08Report::aplicaOpcoes(const R08Parametros &parametros)
{
    resumo.ppRegionAssinatura->setVisible(parametros.exibirAssinatura);
    pplblIncluirCamaraSequestro->setVisible(parametros.incluirCamaraSequestro);
    // The explicit element type lets the regions and the subreport share one loop as plain Element
    // pointers.
    for (reporting::Element *elemento :
         std::initializer_list<reporting::Element *>{carcacas.ppRegionConformePara, carcacas.ppRegionDadosConformePara,
                                                     carcacas.ppRegionTotalPorLote, resumo.ppRegionResumoConformePara,
                                                     resumo.ppRegionResumoDadosConformePara,
                                                     resumo.ppRegionResumoTotalConformePara, resumo.ppSubReport3})
        elemento->setVisible(parametros.exibirConformePara);
}

// The title's visibility is decided here and not in geraPaginas, which only reads it, because
// geraMapa needs the map whatever incluirMapa says.
reporting::PageModel R08Report::gera(const R08Parametros &parametros, const reporting::Progress &progresso)
{
    ppRel.title().setVisible(parametros.incluirMapa);
    return geraPaginas(parametros, progresso);
}

// Same choice of map as the other gera, but the pages are laid out through the caller's sink.
reporting::PageModel R08Report::gera(const R08Parametros &parametros, const reporting::Progress &progresso,
                                     reporting::PageSink &paginas)
{
    ppRel.title().setVisible(parametros.incluirMapa);
    return geraPaginas(parametros, progresso, &paginas);
}

// Prints the map alone by borrowing the full report: the chamber header, detail and summary are
// hidden for one run, while the page header and footer stay.
reporting::PageModel R08Report::geraMapa(const R08Parametros &parametros)
{
    // The body of the report prints nothing, and no chamber asks for a page.
    reporting::Band &cabecalhoCamara = ppGroup2->header();
    struct Restaura
    {
        // Puts the constructor's settings back when geraMapa is left, by return or by exception.
        // It is created before the first change, so a failure halfway cannot leave the next full
        // report without its chambers. Any further setting changed below needs its line here.
        R08Report &r;
        ~Restaura()
        {
            r.ppRel.title().setVisible(false);
            r.ppRel.title().setEndsPage(true);
            r.ppGroup2->setStartsNewPage(true);
            r.ppGroup2->header().setVisible(true);
            r.ppRel.detail().setVisible(true);
            r.ppRel.summary().setVisible(true);
        }
    } restaura{*this};
    ppRel.title().setVisible(true);
    // Nothing that prints follows the map in this run, so its page need not be broken off.
    ppRel.title().setEndsPage(false);
    ppGroup2->setStartsNewPage(false);
    cabecalhoCamara.setVisible(false);
    ppRel.detail().setVisible(false);
    ppRel.summary().setVisible(false);
    reporting::PageModel modelo = geraPaginas(parametros, {});
    // Drops the bookmarks, as the map stands alone here.
    modelo.outline.clear();
    return modelo;
}

// The shared path of both gera and geraMapa; sink is null when the caller wants no page sink.
reporting::PageModel R08Report::geraPaginas(const R08Parametros &parametros, const reporting::Progress &progresso,
                                            reporting::PageSink *sink)
{
    // Has to come before the layout, which works with the visibilities as they stand.
    aplicaOpcoes(parametros);
    if (ppRel.title().isVisible()) {
        const QSizeF pagina = ppRel.pageSize();
        // The map gets the height left between page header and footer. With a page 210 high: 210 -
        // 6.35 - 6.35 - 42.333 - 7.938 = 147.029. The header counts at its set height, before any
        // growth.
        mapa.prepara(pagina.height() - ppRel.margins().top() - ppRel.margins().bottom()
                     - ppRel.pageHeader().height() - ppRel.pageFooter().height());
    }
    reporting::PageModel paginas =
        sink ? reporting::layoutReport(ppRel, progresso, *sink) : reporting::layoutReport(ppRel, progresso);
    // Who printed which line's day, for the document properties of a file.
    const data::DataSet &mestre = m_dados.cds_Relatorio;
    // Read from the row where the master data set stands once the layout has run.
    paginas.author = mestre.value(QStringLiteral("USUARIO")).toString();
    // Passing both texts to a single arg() fills the two markers in one pass, so a line name that
    // contains "%2" is kept as it is. A null date leaves the end of the subject empty.
    paginas.subject = QStringLiteral("Linha Produção: %1 - Data do Abate: %2")
                          .arg(mestre.value(QStringLiteral("DESCRICAO_LINHA")).toString(),
                               parametros.dataAbate.toString(locale::FormatSettings::shortDateFormat()));
    return paginas;
}

// Runs when the layout starts, so the filter texts and flags in m_campos must be filled in before
// gera or geraMapa is called.
void R08Report::ppRelBeforePrint()
{
    // The logo is read once per window: the tag is set before asking, so that a logo
    // that could not be read is not asked for again either.
    if (ppImage2->isVisible() && ppImage2Tag == 0) {
        ppImage2Tag = 1;
        try {
            // With no logo source a null image is set. An exception from the source ends in the
            // catch below, and the report goes on.
            ppImage2->setImage(m_logotipo ? m_logotipo() : QImage());
        } catch (...) {
            // A logo is an ornament: the header prints without it.
        }
    }
    pplblProcedencia->setCaption(m_campos.listaProcedenciaFiltro);
    pplblLote->setCaption(m_campos.listaLoteFiltro);
    // Only the wording depends on the flag; the number beside it is TOTAL_CAMARA as the data set
    // gives it.
    ppLabel18->setCaption(m_campos.considerar_carcaca_A_AB != 0 ? QStringLiteral("Total de Meias Carcaças na Câmara:")
                                                                : QStringLiteral("Total de Carcaças na Câmara:"));
}

// Runs before each page header, ahead of the group header and detail rows that read the two
// filtered data sets.
void R08Report::ppHeaderBand2BeforePrint()
{
    // Each page holds one chamber: the lot list, the chamber total and the carcass
    // table of the page read only that chamber's rows.
    const QString V = m_dados.cds_Relatorio.value(QStringLiteral("ID_CAMARA")).toString();
    for (data::DataSet *conjunto : {&m_dados.cds_lotes, &m_dados.cds_classificado}) {
        // The old filter is switched off before the text changes and on again after, so the new
        // one is applied as a whole. The id goes in unquoted, as in "ID_CAMARA = 12", and stays in
        // force until the next page header replaces it.
        conjunto->setFiltered(false);
        conjunto->setFilter(QStringLiteral("ID_CAMARA = ") + V);
        conjunto->setFiltered(true);
    }
    // Date and caption follow the same flag, so that neither prints without the other.
    ppSystemVariable2->setVisible(m_campos.ImprimiDataEmissao);
    ppLabel40->setVisible(m_campos.ImprimiDataEmissao);
}

// Runs before each carcass row. A null GRAXARIA converts to 0, so such a row prints in the
// ordinary colours.
void R08Report::ppDetailBand6BeforePrint()
{
    // A carcass for the rendering plant shows its reason in white on red; both colours
    // are set on every row so that the next row is black on white again.
    const bool graxaria = m_dados.cds_classificado.value(QStringLiteral("GRAXARIA")).toDouble() == 1;
    carcacas.ppShape45->setFill(graxaria ? QColor(Qt::red) : QColor(Qt::white));
    carcacas.ppDBText4->setColor(graxaria ? QColor(Qt::white) : QColor(Qt::black));
}

} // namespace r08
