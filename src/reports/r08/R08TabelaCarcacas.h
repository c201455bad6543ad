#pragma once

namespace reporting {
class Band;
class DataSource;
class Group;
class Region;
class ShapeElement;
class SubReport;
class TextElement;
} // namespace reporting

namespace r08 {

// The carcass table of a chamber, `ppSubReport4`: two columns a page, each with its
// column header, one row per carcass (or half) with its lot, sequence, band,
// qualification, SISBOV number, anomalies and the destinations it conforms to, and
// a "TOTAL:" line after each lot. Built into the detail band of the main report,
// which holds nothing else; the elements belong to that band's report.
class R08TabelaCarcacas
{
public:
    // pipeline: the carcass data set (not owned).
    R08TabelaCarcacas(reporting::Band &banda, reporting::DataSource &pipeline);

    reporting::SubReport *ppSubReport4 = nullptr;
    reporting::Band *ppDetailBand6 = nullptr;
    reporting::Group *ppGroup1 = nullptr;             // lots, kept together
    reporting::Region *ppRegionConformePara = nullptr; // second "Conforme Para" caption
    reporting::Region *ppRegionDadosConformePara = nullptr;
    reporting::ShapeElement *ppShape45 = nullptr;     // the row's "Conforme Para" cell
    reporting::TextElement *ppDBText4 = nullptr;      // STATUS in that cell
    reporting::Region *ppRegionTotalPorLote = nullptr;
    reporting::TextElement *ppDBCalc1 = nullptr;      // rows of the lot

private:
    void montaCabecalho();
    void montaLinha();
    void montaTotalLote();
};

} // namespace r08
