#include "R08Saida.h"

#include "R08Command.h"
#include "R08Planilha.h"
#include "R08Report.h"
#include "data/Error.h"
#include "database/RotinasBanco.h"
#include "reporting/Error.h"
#include "reporting/FileBatch.h"
#include "reporting/Painters.h"
#include "reporting/PdfStream.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace r08 {

namespace {

// The report as a PDF: each page written on a second core while the next ones are
// laid out, unless the file is an archival copy or a font calls for the other writer
// (then laid out again, whole, for it).
QByteArray pdf(R08Report &ppRel, const R08Parametros &parametros, const reporting::PdfOptions &opcoes,
               const reporting::Progress &progresso)
{
    if (!opcoes.archival) {
        reporting::PdfStream arquivo(progresso);
        const reporting::PageModel paginas = ppRel.gera(parametros, progresso, arquivo);
        if (std::optional<QByteArray> conteudo = arquivo.finish(paginas))
            return *std::move(conteudo);
    }
    return reporting::pdfData(ppRel.gera(parametros, progresso), opcoes, progresso);
}

void imprime(const reporting::PageModel &paginas, const QString &nome, const reporting::Progress &progresso)
{
    const QPrinterInfo impressora = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    if (impressora.isNull()) {
        throw data::Error(nome.isEmpty()
                              ? QStringLiteral("Nenhuma impressora padrão está configurada neste computador.")
                              : QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(nome));
    }
    QPrinter printer(impressora, QPrinter::HighResolution);
    reporting::printReport(paginas, printer, progresso);
}

// The pages one under the other in one picture, with the resolution recorded in it.
QByteArray png(const reporting::PageModel &paginas, int dpi)
{
    QVector<QImage> imagens;
    int largura = 0, altura = 0;
    for (const reporting::Page &pagina : paginas.pages) {
        imagens.append(reporting::renderPage(pagina, dpi));
        largura = std::max(largura, imagens.constLast().width());
        altura += imagens.constLast().height();
    }
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    {
        QPainter pintor(&imagem);
        int y = 0;
        for (const QImage &i : imagens) {
            pintor.drawImage(0, y, i);
            y += i.height();
        }
    }
    const int pontosPorMetro = int(std::lround(dpi / 0.0254));
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    if (imagem.isNull() || !imagem.save(&buffer, "PNG"))
        throw reporting::Error(QStringLiteral("não foi possível montar a imagem do mapa"));
    return dados;
}

} // namespace

void geraSaidas(R08Command &command, const R08Saidas &saidas, const reporting::Progress &progresso)
{
    reporting::FileBatch arquivos;
    if (!saidas.planilha.isEmpty())
        gravaPlanilha({tabelaCarcacas(command), tabelaResumo(command), tabelaLegendas(command)}, saidas.planilha,
                      arquivos);
    if (!saidas.csv.isEmpty())
        gravaCsv(tabelaCarcacas(command), saidas.csv, arquivos);
    data::Connection &conexao = command.conexao();
    std::unique_ptr<R08Report> ppRel;
    if (saidas.relatorio || !saidas.mapaPng.isEmpty())
        ppRel = std::make_unique<R08Report>(command.dados(), command.campos(),
                                            [&conexao] { return database::LogotipoEmpresa(conexao); });
    if (!saidas.mapaPng.isEmpty()) {
        const QString imagem = QStringLiteral("arquivo PNG");
        QByteArray conteudo;
        try {
            conteudo = png(ppRel->geraMapa(command.parametros()), saidas.dpi);
        } catch (const reporting::Error &e) {
            throw reporting::writeError(imagem, saidas.mapaPng, e.message());
        }
        arquivos.add(saidas.mapaPng, conteudo, imagem);
    }
    if (saidas.relatorio) {
        const R08Destino &destino = *saidas.relatorio;
        R08Parametros parametros = command.parametros();
        parametros.incluirMapa = destino.mapa;
        if (destino.tipo == R08Destino::Tipo::Pdf) {
            const QString arquivo = QStringLiteral("arquivo PDF");
            reporting::PdfOptions opcoes;
            opcoes.archival = destino.pdfA;
            QByteArray conteudo;
            try {
                conteudo = pdf(*ppRel, parametros, opcoes, progresso);
            } catch (const reporting::Error &e) {
                throw reporting::writeError(arquivo, destino.arquivo, e.message());
            }
            arquivos.add(destino.arquivo, conteudo, arquivo);
        } else {
            // Paper cannot be taken back: it comes out once every file is ready.
            imprime(ppRel->gera(parametros, progresso), destino.impressora, progresso);
        }
    }
    arquivos.commit();
}

void geraRelatorio(R08Command &command, const R08Destino &destino, const reporting::Progress &progresso)
{
    R08Saidas saidas;
    saidas.relatorio = destino;
    geraSaidas(command, saidas, progresso);
}

} // namespace r08
