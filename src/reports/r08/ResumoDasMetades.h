#pragma once

namespace data {
class DataSet;
}

namespace r08 {

// Fills `resumo` with the summary of the carcass halves: one row per chamber text,
// classification, status and anomaly text, with the halves counted (TOTAL_CAMARA),
// the non-conforming ones among them (DESCLASSIFICADOS) and the rest
// (CLASSIFICADOS). The halves are those of `carcacas` (the carcass list, whatever
// filter it has on) in the chambers of `camaras` (the summary statement's rows),
// and the halves that statement brings itself. Rows are ordered by the chamber's
// zero-padded number, its text, the classification, the status and the anomaly
// text, each compared byte by byte in UTF-8 as the database orders texts: a null
// chamber or classification first, a null status or anomaly text as an empty one
// (and before it).
void montaResumo(const data::DataSet &carcacas, const data::DataSet &camaras, data::DataSet &resumo);

} // namespace r08
