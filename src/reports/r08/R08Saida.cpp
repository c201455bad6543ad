/*
 * Writes out one command's results as workbook, CSV, map picture, and PDF or printed report.
 * Control runs through geraSaidas, which builds the requested contents one after the other and
 * hands the files to a single FileBatch, committed as the last step. The map picture and the
 * report come from one shared R08Report, whose page models go to the PNG, PDF or printer helpers.
 * An exception at any stage leaves before the commit, so printing has to stay after the file
 * building and before that commit.
 */
#include "R08Saida.h"

#include "R08Command.h"
#include "R08Planilha.h"
#include "R08Report.h"
#include "base/Error.h"
#include "reporting/FileBatch.h"
#include "reporting/Painters.h"
#include "reporting/PdfStream.h"
#include "session/RotinasBanco.h"

#include <QImage>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <png.h>
#include <vector>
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
        // An empty result from finish means the streamed file cannot be used; control then falls
        // out of the block and the report is generated a second time below.
        if (std::optional<QByteArray> conteudo = arquivo.finish(paginas))
            return *std::move(conteudo);
    }
    return reporting::pdfData(ppRel.gera(parametros, progresso), opcoes, progresso);
}

void imprime(const reporting::PageModel &paginas, const QString &nome, const reporting::Progress &progresso)
{
    const QPrinterInfo impressora = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    // Covers both a machine without a default printer and a name the system does not know;
    // stopping here comes before any page is sent and before the caller commits its files.
    if (impressora.isNull()) {
        throw base::Error(nome.isEmpty()
                              ? QStringLiteral("Nenhuma impressora padrão está configurada neste computador.")
                              : QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(nome));
    }
    QPrinter printer(impressora, QPrinter::HighResolution);
    reporting::printReport(paginas, printer, progresso);
}

// The PNG being written, into memory; the first error libpng met.
struct Png
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QByteArray dados;
    QString erro;

    Png()
    {
        // The object itself is libpng's error pointer, which is how de() finds it again from the
        // static callbacks.
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &Png::falha, &Png::aviso);
        if (png)
            info = png_create_info_struct(png);
        if (png && info)
            png_set_write_fn(png, this, &Png::grava, nullptr);
    }
    ~Png() { png_destroy_write_struct(&png, &info); }
    Png(const Png &) = delete;
    Png &operator=(const Png &) = delete;

    static Png &de(png_structp png) { return *static_cast<Png *>(png_get_error_ptr(png)); }
    static void falha(png_structp png, png_const_charp mensagem)
    {
        Png &eu = de(png);
        // Only the first message is kept, as later ones may be mere consequences of it.
        if (eu.erro.isEmpty())
            eu.erro = QString::fromLocal8Bit(mensagem);
        // libpng does not allow its error handler to return; the jump lands in the setjmp of the
        // chama call in progress.
        png_longjmp(png, 1);
    }
    // With a null handler libpng would print its warnings to stderr.
    static void aviso(png_structp, png_const_charp) {}
    static void grava(png_structp png, png_bytep bytes, size_t n)
    {
        static_cast<Png *>(png_get_io_ptr(png))->dados.append(reinterpret_cast<const char *>(bytes), qsizetype(n));
    }
    // Calls into libpng, which reports its errors by a long jump back here: no object
    // with a destructor stands between (the call captures by reference alone).
    template<typename Chamada>
    bool chama(const Chamada &chamada)
    {
        // Set anew for each call, because a jump is valid only while the function that called
        // setjmp is still running. The first pass yields 0 and goes on; a jump from falha yields 1
        // and becomes false.
        if (setjmp(png_jmpbuf(png)))
            return false;
        chamada();
        return true;
    }
};

// The pages one under the other in one picture, with the resolution recorded in it.
// Written a page at a time: one page's image is all the memory it holds besides the
// compressed picture, whatever the number of pages.
QByteArray png(const reporting::PageModel &paginas, int dpi)
{
    const double pontosPorMm = dpi / 25.4;
    // Sizes round up to whole pixels, at least 1. An A4 landscape page at 150 dpi is 297 × 5.9055
    // = 1753.9, so 1754 wide, and 1241 high. The rounding must agree with renderPage, as the row
    // buffer and the declared height rest on it.
    const auto largura = [&](const reporting::Page &p) { return qMax(1, qCeil(p.size.width() * pontosPorMm)); };
    const auto altura = [&](const reporting::Page &p) { return qMax(1, qCeil(p.size.height() * pontosPorMm)); };
    // The widest page sets the width and the heights add up, in 64 bits so that the sum can be
    // checked before it is narrowed to libpng's type.
    qint64 larguraTotal = 1, alturaTotal = 0;
    for (const reporting::Page &pagina : paginas.pages) {
        larguraTotal = std::max<qint64>(larguraTotal, largura(pagina));
        alturaTotal += altura(pagina);
    }
    // The format's own bound on a side; past it, no program could read the picture.
    constexpr qint64 kLadoMaximo = 0x7fffffff;
    // Zero occurs only without pages, since each page counts at least one row.
    if (alturaTotal == 0 || alturaTotal > kLadoMaximo)
        throw base::Error(base::Error::Kind::Output, QStringLiteral("a imagem do mapa teria %1 linhas de pixels, e um arquivo PNG vai de 1 "
                                              "a %2; use uma resolução menor (--dpi)")
                                   .arg(alturaTotal)
                                   .arg(kLadoMaximo));
    Png saida;
    if (!saida.info)
        throw base::Error(base::Error::Kind::Output, QStringLiteral("não há memória para montar a imagem do mapa"));
    const auto w = png_uint_32(larguraTotal), h = png_uint_32(alturaTotal);
    // PNG records resolution per metre: 150 dpi gives 5905.5, stored as 5906.
    const auto pontosPorMetro = png_uint_32(std::lround(dpi / 0.0254));
    bool ok = saida.chama([&] {
        // libpng refuses sides above its default limits, so they are raised to this picture's size
        // before png_set_IHDR checks it.
        png_set_user_limits(saida.png, w, h);
        png_set_IHDR(saida.png, saida.info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(saida.png, saida.info, pontosPorMetro, pontosPorMetro, PNG_RESOLUTION_METER);
        png_write_info(saida.png, saida.info);
    });
    std::vector<png_byte> linha(size_t(larguraTotal) * 3);
    for (const reporting::Page &pagina : paginas.pages) {
        // After a failed call libpng is not used again, except to free its structures in the
        // destructor.
        if (!ok)
            break;
        const QImage imagem = reporting::renderPage(pagina, dpi);
        if (imagem.isNull())
            throw base::Error(base::Error::Kind::Output, QStringLiteral("não há memória para desenhar uma página do mapa"));
        // Once per page is enough: each row of a page overwrites the same leading pixels, and the
        // rest stays white.
        std::fill(linha.begin(), linha.end(), png_byte(0xff)); // a narrower page on white
        for (int y = 0; ok && y < imagem.height(); ++y) {
            // The cast needs 32-bit pixels from renderPage; alpha is dropped, as the file is plain
            // RGB.
            const auto *pixels = reinterpret_cast<const QRgb *>(imagem.constScanLine(y));
            for (int x = 0; x < imagem.width(); ++x) {
                linha[size_t(x) * 3] = png_byte(qRed(pixels[x]));
                linha[size_t(x) * 3 + 1] = png_byte(qGreen(pixels[x]));
                linha[size_t(x) * 3 + 2] = png_byte(qBlue(pixels[x]));
            }
            ok = saida.chama([&] { png_write_row(saida.png, linha.data()); });
        }
    }
    // Writes the closing chunk, without which the picture is incomplete.
    ok = ok && saida.chama([&] { png_write_end(saida.png, saida.info); });
    if (!ok)
        throw base::Error(base::Error::Kind::Output, QStringLiteral("não foi possível montar a imagem do mapa: %1").arg(saida.erro));
    return std::move(saida.dados);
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
    // Created only for the map or the report, and shared by both so that the logo is asked for
    // once. The lambda holds the connection by reference, which the command must keep alive.
    if (saidas.relatorio || !saidas.mapaPng.isEmpty())
        ppRel = std::make_unique<R08Report>(command.dados(), command.campos(),
                                            [&conexao] { return session::LogotipoEmpresa(conexao); });
    if (!saidas.mapaPng.isEmpty()) {
        const QString imagem = QStringLiteral("arquivo PNG");
        QByteArray conteudo;
        try {
            conteudo = png(ppRel->geraMapa(command.parametros()), saidas.dpi);
        } catch (const base::Error &e) {
            // Only output errors are reworded to name the target file; other kinds, such as data
            // set errors, pass unchanged.
            if (e.kind() != base::Error::Kind::Output)
                throw;
            throw reporting::writeError(imagem, saidas.mapaPng, e.message());
        }
        arquivos.add(saidas.mapaPng, conteudo, imagem);
    }
    if (saidas.relatorio) {
        const R08Destino &destino = *saidas.relatorio;
        // A local copy, so that the map choice applies to this report alone.
        R08Parametros parametros = command.parametros();
        parametros.incluirMapa = destino.mapa;
        if (destino.tipo == R08Destino::Tipo::Pdf) {
            const QString arquivo = QStringLiteral("arquivo PDF");
            reporting::PdfOptions opcoes;
            opcoes.archival = destino.pdfA;
            QByteArray conteudo;
            try {
                conteudo = pdf(*ppRel, parametros, opcoes, progresso);
            } catch (const base::Error &e) {
                if (e.kind() != base::Error::Kind::Output)
                    throw;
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
    // The other outputs keep their empty defaults and are skipped.
    R08Saidas saidas;
    saidas.relatorio = destino;
    geraSaidas(command, saidas, progresso);
}

} // namespace r08
