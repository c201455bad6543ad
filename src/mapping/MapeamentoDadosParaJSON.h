#pragma once

#include "DeDadosParaJSON.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace mapping {

// A mapping table: entries in insertion order, each under its result column name.
// Keys may repeat; a key of one blank names no database column.
using TabelaMapeamento = QList<std::pair<QString, TDeDadosParaJSON>>;

// The eight column-to-field tables of the traceability service's records, built in
// order when the module loads and freed when it unloads. Nothing in the module reads
// them; they travel with it for the traceability export.
class MapeamentoDadosParaJSON
{
public:
    MapeamentoDadosParaJSON();

    TabelaMapeamento MapeamentoEscalaAbate;
    TabelaMapeamento MapeamentoNotaFiscalProdutor;
    TabelaMapeamento MapeamentoClassificacaoCarcaca;
    TabelaMapeamento MapeamentoPesagemLote;
    TabelaMapeamento MapeamentoPesagem;
    TabelaMapeamento MapeamentoCarcacaLote;
    TabelaMapeamento MapeamentoFornecedorLote;
    TabelaMapeamento MapeamentoLadoCarcaca;

    // Shared JSON values of the record writer: false, true and null.
    const QJsonValue JsonFalso{false};
    const QJsonValue JsonVerdadeiro{true};
    const QJsonValue JsonNulo{QJsonValue::Null};
};

} // namespace mapping
