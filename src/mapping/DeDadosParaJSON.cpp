/*
 * Fills a mapping entry with copies of both column names and the JSON type, without checking any
 * of them.
 */
#include "DeDadosParaJSON.h"

namespace mapping {

TDeDadosParaJSON::TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet)
    , FNomeColunaAPI(ANomeColunaAPI)
    , FTipoDoCampoJSON(ATipoDoCampoJSon)
{
}

} // namespace mapping
