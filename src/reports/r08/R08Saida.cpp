#include "R08Saida.h"

#include "R08Command.h"
#include "R08Planilha.h"
#include "R08Report.h"
#include "data/Error.h"
#include "database/RotinasBanco.h"
#include "reporting/Painters.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace r08 {

void geraRelatorio(R08Command &command, const R08Destino &destino, const reporting::Progress &progresso)
{
    data::Connection &conexao = command.conexao();
    R08Report ppRel(command.dados(), command.campos(), [&conexao] { return database::LogotipoEmpresa(conexao); });
    const reporting::PageModel paginas = ppRel.gera(command.parametros(), progresso);
    if (destino.tipo == R08Destino::Tipo::Pdf) {
        reporting::PdfOptions opcoes;
        opcoes.archival = destino.pdfA;
        reporting::writePdf(paginas, destino.arquivo, opcoes, progresso);
        return;
    }

    const QPrinterInfo impressora = destino.impressora.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                                 : QPrinterInfo::printerInfo(destino.impressora);
    if (impressora.isNull()) {
        throw data::Error(destino.impressora.isEmpty()
                              ? QStringLiteral("Nenhuma impressora padrão está configurada neste computador.")
                              : QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(destino.impressora));
    }
    QPrinter printer(impressora, QPrinter::HighResolution);
    reporting::printReport(paginas, printer, progresso);
}

void exportaPlanilha(R08Command &command, const QString &arquivo)
{
    gravaPlanilha({tabelaCarcacas(command), tabelaResumo(command), tabelaLegendas(command)}, arquivo);
}

void exportaCsv(R08Command &command, const QString &arquivo)
{
    gravaCsv(tabelaCarcacas(command), arquivo);
}

} // namespace r08
