#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The statements the report window hands to the multi-select lookup dialog, one for
// each filter box. Each begins with the tick column SEL; the value returned for a
// chosen row is the column after it. Values already in a box are written to the
// scratch table under the box's key beforehand, and the statements leave them out.
namespace r08 {

// Destinations (key 3): the code, its description and the active flag.
QString sqlPesquisaDestino();

// Lots (key 4) of a company's purchase orders slaughtered on a date: the lot number
// and a description with the cattle owner and the farm. The date is the editor's
// displayed text, compared as the session's date format reads it. Without a company
// (no production line at all) no lot qualifies.
QString sqlPesquisaLote(std::optional<double> codigoEmpresa, const QString &dataExibida);

// Chambers (key 1) with a storage address in the company's warehouses and opened
// for the date; quarantine chambers too when asked.
QString sqlPesquisaCamara(bool incluirCamaraSequestro, std::optional<double> codigoEmpresa, const QDate &dataAbate);

} // namespace r08
