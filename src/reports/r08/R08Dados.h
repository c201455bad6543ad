#pragma once

#include "R08Campos.h"
#include "R08MapaDados.h"
#include "R08Parametros.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QStringList>

namespace data {
class Connection;
}

namespace r08 {

// The statements of the R08 report and the in-memory data sets the window and the
// printed layout read. Each data set but the summary is tied to its query: open()
// runs the query with its current parameters and keeps every row. The summary is
// counted from the carcass list and Q_Resumo's rows. The production-line list and the
// master are opened by the command; PreparaDadosRelatorio opens the others once the
// master has rows, and they keep their last contents until the next such command.
//
// The connection is not owned and must outlive this object. Not copyable: each data
// set points at the query beside it.
class R08Dados
{
public:
    explicit R08Dados(data::Connection &connection);
    R08Dados(const R08Dados &) = delete;
    R08Dados &operator=(const R08Dados &) = delete;

    data::Query Q_LinhaProducao;
    data::Query Q_Relatorio;
    data::Query Q_Classificado;
    data::Query Q_Resumo;
    data::Query Q_Lotes;
    data::Query Q_Legenda;
    data::Query Q_LegendaAnomallias;
    data::Query Q_ConformePara;

    data::DataSet cds_LinhaProducao;    // production lines for the drop-down
    data::DataSet cds_Relatorio;        // master: one row per chamber
    data::DataSet cds_classificado;     // one row per carcass half
    data::DataSet cds_Resumo;           // summary per chamber and classification (no query of its own)
    data::DataSet cds_lotes;            // lots per chamber
    data::DataSet cds_Legenda;          // "Legenda Habilitações"
    data::DataSet cds_LegendaAnomalias; // "Legenda Anomalias"
    data::DataSet cds_ConformePara;     // "Legenda Conforme Para"

    // The chamber map's tiles, read by a command that asks for the map; empty
    // otherwise.
    R08MapaDados mapa;

    // The summary statement as loaded; each command starts again from it, so that the
    // chamber condition of an earlier command never stays in force.
    const QStringList sqlResumoOriginal;

    // Opens the carcass, lot and summary data sets for the command's inputs, refills
    // the legend keys from the summary and opens the three legends. Needs the master
    // open, with rows, standing on its first row. Database errors stop it where they
    // occur: the data sets opened before stay open, the later ones are not opened.
    void PreparaDadosRelatorio(const R08Parametros &parametros, const R08Campos &campos);
    // The carcass, lot and summary statements as PreparaDadosRelatorio runs them,
    // sent ahead (data::Query::sendAhead): none of them waits for another's rows.
    void EnviaAdiante(const R08Parametros &parametros, const R08Campos &campos);

    // The chamber codes of the box as a list for the summary's chamber condition:
    // "3,12". Every line is converted to a whole number first (a line that is not one
    // throws the conversion error), so only numbers ever reach the statement.
    static QString MontaListaCamaras(const QString &edtCamara);

    // Refills the scratch keys of the legends (ChaveClausula::Classificacoes,
    // Anomalias, ConformePara) from the summary rows, first to last.
    void PreparaLegendas();

private:
    // Sets the carcass, lot and summary statements and their parameters for the
    // command's inputs.
    void defineInstrucoes(const R08Parametros &parametros, const R08Campos &campos);

    data::Connection &m_connection;
};

} // namespace r08
