#pragma once

#include <QString>
#include <QtGlobal>

namespace r08 {

// The report window's own state that the statements and the printed layout read.
struct R08Campos
{
    // The line's company wants the emission date in the page footer.
    bool ImprimiDataEmissao = false;
    // The company's UTILIZA_DESCLASSIFICACAO_BANDA: not 0 when each carcass half is
    // classified on its own (the chamber total then counts halves).
    qint32 considerar_carcaca_A_AB = 0;
    // 0 or 1: the destination, lot and quarantine-chamber filters in force.
    qint16 filtrarProcedencia = 0;
    qint16 filtrarLote = 0;
    qint16 considerarCamaraSequestro = 0;
    // The destinations and lots as the report header shows them ("<Todas>" for none).
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;
};

} // namespace r08
