#pragma once

namespace reporting {
class Band;
class DataSource;
class Region;
class SubReport;
class TextElement;
} // namespace reporting

namespace r08 {

// The closing summary, `ppSubReport5`: one row per chamber, qualification, status and
// anomalies with the counts, a totals line, the three legends and the signature
// block. Built into the summary band of the main report, which holds nothing else
// and starts a page of its own; the elements belong to that band's report. The data
// sources are not owned.
class R08TabelaResumo
{
public:
    struct Pipelines
    {
        reporting::DataSource &resumo;        // ppBDEPipeline4, cds_Resumo
        reporting::DataSource &habilitacoes;  // ppBDEPipeline3, cds_Legenda
        reporting::DataSource &conformePara;  // ppResumoConformePara, cds_ConformePara
        reporting::DataSource &anomalias;     // ppBDEPipeline6, cds_LegendaAnomalias
    };

    R08TabelaResumo(reporting::Band &banda, const Pipelines &pipelines);

    reporting::SubReport *ppSubReport5 = nullptr;
    reporting::Region *ppRegionResumoConformePara = nullptr;      // header cell "Conforme Para"
    reporting::Region *ppRegionResumoDadosConformePara = nullptr; // STATUS of a row
    reporting::Region *ppRegionResumoTotalConformePara = nullptr; // its box in the totals line
    reporting::TextElement *ppDBCalc4 = nullptr;                  // sum of TOTAL_CAMARA
    reporting::TextElement *ppDBCalc5 = nullptr;                  // sum of DESCLASSIFICADOS
    reporting::TextElement *ppDBCalc6 = nullptr;                  // sum of CLASSIFICADOS
    reporting::SubReport *ppSubReport6 = nullptr;                 // "Legenda Habilitações"
    reporting::SubReport *ppSubReport3 = nullptr;                 // "Legenda Conforme Para"
    reporting::SubReport *ppSubReport2 = nullptr;                 // "Legenda Anomalias"
    reporting::Region *ppRegionAssinatura = nullptr;

private:
    void montaTitulos();
    void montaLinha();
    void montaTotais();
    void montaLegendas(const Pipelines &pipelines);
    void montaAssinaturas();
};

} // namespace r08
