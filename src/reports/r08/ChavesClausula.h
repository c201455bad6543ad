#pragma once

#include <array>

namespace r08 {

// The keys of the session's scratch rows (voran.clausula_in) that the report fills and
// its statements read. A statement names a key as the parameter :CHAVE_<NAME> of the
// table below, which r08::consulta binds.
enum class ChaveClausula : int {
    Camaras = 1,        // chamber codes of the "Câmara" box
    Destinos = 3,       // destination codes of the "Habilitação" box
    Lotes = 4,          // lot numbers of the "Lote" box
    Classificacoes = 5, // the summary's classifications, for "Legenda Habilitações"
    Anomalias = 6,      // the summary's anomaly codes, for "Legenda Anomalias"
    ConformePara = 7,   // the summary's status codes, for "Legenda Conforme Para"
};

struct ParametroChave
{
    ChaveClausula chave;
    const char *parametro;
};

inline constexpr std::array<ParametroChave, 6> kParametrosChave{{
    {ChaveClausula::Camaras, "CHAVE_CAMARAS"},
    {ChaveClausula::Destinos, "CHAVE_DESTINOS"},
    {ChaveClausula::Lotes, "CHAVE_LOTES"},
    {ChaveClausula::Classificacoes, "CHAVE_CLASSIFICACOES"},
    {ChaveClausula::Anomalias, "CHAVE_ANOMALIAS"},
    {ChaveClausula::ConformePara, "CHAVE_CONFORME_PARA"},
}};

// The key's number, as the scratch routines of session/RotinasBanco.h take it.
constexpr int numero(ChaveClausula chave)
{
    return static_cast<int>(chave);
}

} // namespace r08
