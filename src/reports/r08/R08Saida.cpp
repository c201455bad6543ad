#include "R08Saida.h"

#include "R08Command.h"
#include "R08Planilha.h"
#include "R08Report.h"
#include "data/Error.h"
#include "database/RotinasBanco.h"
#include "reporting/Error.h"
#include "reporting/FileBatch.h"
#include "reporting/Painters.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace r08 {

namespace {

void imprime(const reporting::PageModel &paginas, const QString &nome)
{
    const QPrinterInfo impressora = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    if (impressora.isNull()) {
        throw data::Error(nome.isEmpty()
                              ? QStringLiteral("Nenhuma impressora padrão está configurada neste computador.")
                              : QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(nome));
    }
    QPrinter printer(impressora, QPrinter::HighResolution);
    reporting::printReport(paginas, printer);
}

} // namespace

void geraSaidas(R08Command &command, const R08Saidas &saidas)
{
    reporting::FileBatch arquivos;
    if (!saidas.planilha.isEmpty())
        gravaPlanilha({tabelaCarcacas(command), tabelaResumo(command), tabelaLegendas(command)}, saidas.planilha,
                      arquivos);
    if (!saidas.csv.isEmpty())
        gravaCsv(tabelaCarcacas(command), saidas.csv, arquivos);
    if (saidas.relatorio) {
        const R08Destino &destino = *saidas.relatorio;
        data::Connection &conexao = command.conexao();
        R08Report ppRel(command.dados(), command.campos(),
                        [&conexao] { return database::LogotipoEmpresa(conexao); });
        const reporting::PageModel paginas = ppRel.gera(command.parametros());
        if (destino.tipo == R08Destino::Tipo::Pdf) {
            const QString pdf = QStringLiteral("arquivo PDF");
            reporting::PdfOptions opcoes;
            opcoes.archival = destino.pdfA;
            QByteArray conteudo;
            try {
                conteudo = reporting::pdfData(paginas, opcoes);
            } catch (const reporting::Error &e) {
                throw reporting::writeError(pdf, destino.arquivo, e.message());
            }
            arquivos.add(destino.arquivo, conteudo, pdf);
        } else {
            // Paper cannot be taken back: it comes out once every file is ready.
            imprime(paginas, destino.impressora);
        }
    }
    arquivos.commit();
}

void geraRelatorio(R08Command &command, const R08Destino &destino)
{
    geraSaidas(command, {destino, {}, {}});
}

} // namespace r08
