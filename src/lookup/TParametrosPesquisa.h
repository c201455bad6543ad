#pragma once

#include "pgStyle.h"

#include <QString>

// What the caller of the multi-select lookup sets before each use. The dialog
// puts every member back to these values after each use.
struct TParametrosPesquisa
{
    QString Sql;                      // the SELECT, without a terminating semicolon
    int ResultField = 1;              // carried along; the dialog returns its own ResultField
    int DefaultField = 2;             // 1-based entry of the search-column list preselected
    int DefaultOperator = 3;          // 1-based comparison preselected (3: "Contendo")
    QString nomeCampoAtivo;           // active-flag column, upper case; empty: looked for
    pgStyle Style = pgWordSearch;     // carried along; the dialog always searches by word
    bool utilizaMultiplasSelecao = false; // first column is the tick column SEL
};
