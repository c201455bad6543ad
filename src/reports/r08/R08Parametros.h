#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace r08 {

// What the report window's controls hold when a preview or print command starts:
// the inputs of one R08 command, whichever front end gathered them.
struct R08Parametros
{
    std::optional<double> idLinhaProducao; // key value of DBLookupComboBoxLinha; none: no line
    QDate dataAbate;                       // cxDateEditDataAbate; null: no date
    QString destinos;                      // text of edtDestinos, one destination code a line
    QString lotes;                         // text of edtLote, one lot number a line
    QString camaras;                       // text of edtCamara, one chamber code a line
    bool exibirConformePara = true;        // chkExibirConformePara
    bool exibirAssinatura = false;         // chkExibirAssinatura
    bool incluirCamaraSequestro = false;   // chkIncluirCamaraSequestro
    bool incluirMapa = false;              // the chamber map first, before the chambers' pages
};

} // namespace r08
