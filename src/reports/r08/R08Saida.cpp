#include "R08Saida.h"

#include "data/Error.h"

namespace r08 {

// The printed layout is not part of the module yet: refuse before anything is written.
void geraRelatorio(const R08Command &, const R08Destino &)
{
    throw data::Error(QStringLiteral("O leiaute impresso do relatório R08 ainda não está disponível; "
                                     "nenhum arquivo foi gerado e nada foi impresso."));
}

} // namespace r08
