#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace data {
class Dialect;
}

// The statements the report window hands to the multi-select lookup dialog, one for
// each filter box. Each begins with the tick column SEL; the value returned for a
// chosen row is the column after it. Values already in a box are written to the
// scratch table under the box's key beforehand, and the statements leave them out.
namespace r08 {

// Destinations (key 3): the code, its description and the active flag.
QString sqlPesquisaDestino();

// The statements are handed on as text, so their values are written in them as the
// dialect's typed literals.

// Lots (key 4) of a company's purchase orders slaughtered on a date: the lot number
// and a description with the cattle owner and the farm. Without a company (no
// production line at all) no lot qualifies.
QString sqlPesquisaLote(const data::Dialect &dialeto, std::optional<double> codigoEmpresa, const QDate &dataAbate);

// Chambers (key 1) with a storage address in the company's warehouses and opened
// for the date; quarantine chambers too when asked.
QString sqlPesquisaCamara(const data::Dialect &dialeto, bool incluirCamaraSequestro,
                          std::optional<double> codigoEmpresa, const QDate &dataAbate);

} // namespace r08
