#pragma once

#include "R08MapaCamaras.h"
#include "R08TabelaCarcacas.h"
#include "R08TabelaResumo.h"
#include "reportdata/DataSetSource.h"
#include "reporting/Layout.h"
#include "reporting/PageModel.h"
#include "reporting/Progress.h"
#include "reporting/Report.h"

#include <QImage>
#include <functional>

namespace r08 {

class R08Dados;
struct R08Campos;
struct R08Parametros;

// `ppRel`, the printed R08 report: A4 landscape, one chamber per page (or run of
// pages) with its header block and two-column carcass table, then a summary page
// with totals, legends and the optional signature block. It reads the data sets of
// the command core and the window's fields; the window (or the command line) keeps
// one instance for as long as it lives, so that the company logo is read once.
//
// The data sets and fields are not owned and must outlive the report. Elements are
// owned by ppRel's bands; the pointers below name them for the print-time rules and
// the check boxes.
class R08Report
{
public:
    // Reads the current company's logo, from the caller's connection; asked once, at
    // the first generation that shows it. Without one the header has no logo.
    using Logotipo = std::function<QImage()>;

    R08Report(R08Dados &dados, const R08Campos &campos, Logotipo logotipo);
    ~R08Report();
    R08Report(const R08Report &) = delete;
    R08Report &operator=(const R08Report &) = delete;

    // Shows or hides the elements the window's three check boxes switch.
    void aplicaOpcoes(const R08Parametros &parametros);

    // The pages of the report for the data sets as the last command with rows left
    // them, with the check boxes of that command. The same page model goes to the
    // preview, the printer or a PDF file. Errors of the data sets (base::Error) stop
    // it and leave no pages; so does a watcher that asks to stop (base::Cancelled).
    // With incluirMapa (and the command's map read) the chamber map comes first, on
    // pages of its own.
    reporting::PageModel gera(const R08Parametros &parametros, const reporting::Progress &progresso = {});
    // The same pages handed to the sink as each is finished (a PDF written while
    // layout goes on); the model returned keeps the rest (outline, properties).
    reporting::PageModel gera(const R08Parametros &parametros, const reporting::Progress &progresso,
                              reporting::PageSink &paginas);
    // The chamber map's pages alone, with the report's page header and footer.
    reporting::PageModel geraMapa(const R08Parametros &parametros);

    // Print-time rules.
    void ppRelBeforePrint();         // before the first page of each generation
    void ppHeaderBand2BeforePrint(); // before the page header of every page
    void ppDetailBand6BeforePrint(); // before each carcass row

    reporting::Report ppRel;

    reporting::DataSetSource ppBDEPipeline1; // cds_Relatorio, one row per chamber
    reporting::DataSetSource ppBDEPipeline2; // cds_classificado, the carcass halves
    reporting::DataSetSource ppBDEPipeline5; // cds_lotes, lots per chamber
    reporting::DataSetSource ppBDEPipeline4; // cds_Resumo
    reporting::DataSetSource ppBDEPipeline3; // cds_Legenda
    reporting::DataSetSource ppResumoConformePara; // cds_ConformePara
    reporting::DataSetSource ppBDEPipeline6; // cds_LegendaAnomalias

    // Page header
    reporting::ImageElement *ppImage2 = nullptr;
    int ppImage2Tag = 0; // 1 once the logo was asked for, whatever came of it
    reporting::TextElement *pplblProcedencia = nullptr;
    reporting::TextElement *pplblLote = nullptr;
    reporting::TextElement *pplblIncluirCamaraSequestro = nullptr;
    // Chamber header
    reporting::Group *ppGroup2 = nullptr;
    reporting::TextElement *ppLabel18 = nullptr;
    reporting::SubReport *ppSubReport1 = nullptr;
    // Detail: the carcass table ppSubReport4
    R08TabelaCarcacas carcacas;
    // Page footer
    reporting::TextElement *ppLabel34 = nullptr;
    reporting::TextElement *ppLabel40 = nullptr;
    reporting::TextElement *ppSystemVariable2 = nullptr;
    // Summary: the table ppSubReport5, the legends and the signature block
    R08TabelaResumo resumo;
    // Title: the chamber map, when asked for
    R08MapaCamaras mapa;

private:
    void montaCabecalhoPagina();
    void montaCabecalhoCamara();
    void montaRodape();
    reporting::PageModel geraPaginas(const R08Parametros &parametros, const reporting::Progress &progresso,
                                     reporting::PageSink *paginas = nullptr);

    R08Dados &m_dados;
    const R08Campos &m_campos;
    Logotipo m_logotipo;
};

} // namespace r08
