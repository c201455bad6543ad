// The R08 report end to end: from the small plant day through the command core (and
// through "r08 report") to a PDF file, read back with poppler's tools.
#include "PdfTools.h"
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"
#include "VerifySql.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Saida.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The pattern is a regular expression and isn't anchored, so it may match anywhere in the text.
// Callers put \s+ between a label and its value to accept whatever run of spaces the text
// extraction leaves there, and must escape literal text that may hold special characters.
bool contem(const QString &texto, const QString &padrao)
{
    return texto.contains(QRegularExpression(padrao));
}

// Pixels of a page that are clearly red: the "Conforme Para" cell of a carcass for
// the rendering plant.
int pixelsVermelhos(const QString &pdf, int pagina, QTemporaryDir &dir)
{
    // The prefix carries no extension: with -png and -singlefile, pdftoppm adds .png itself and no
    // page number. Page 2 is therefore written to pagina2.png, the name loaded below.
    const QString prefixo = dir.filePath(QStringLiteral("pagina%1").arg(pagina));
    // Passing the same number to -f and -l renders that page alone. At 40 dots per inch a
    // landscape A4 page is about 468 by 331 pixels, which keeps the pixel loop short while a
    // filled cell still covers many pixels.
    const int codigo = QProcess::execute(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                                          QStringLiteral("-l"), QString::number(pagina), pdf, prefixo});
    if (codigo != 0)
        return -1;
    const QImage imagem(prefixo + QStringLiteral(".png"));
    int vermelhos = 0;
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            // The conditional is evaluated before the addition, so each pixel adds 1 or 0. Pure
            // red (255, 0, 0) counts; black text fails the red limit, and an edge blended with
            // white, such as (255, 128, 128), fails the green and blue limits.
            vermelhos += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    }
    return vermelhos;
}

} // namespace

// One test drives the command object inside this process; the others start the built program and
// judge it by its exit code, error text and PDF. The database, temporary directory and connection
// file come from the base class.
class tst_R08ReportPdf : public R08TesteNoDia
{
    Q_OBJECT

private:
    using Saida = SaidaPrograma;

    // The caption reaches the child process through its environment, and the first row of
    // linhaDeComando expects to find it printed in the PDF.
    Saida roda(const QStringList &args)
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("R08_VENDOR_CAPTION"), QStringLiteral("Sistemas Exemplo"));
        return rodaR08Report(QStringLiteral(R08_BINARY), args, m_dir.filePath(QStringLiteral("nenhum.conf")), extra);
    }

private Q_SLOTS:
    void pdfDoComando()
    {
        std::unique_ptr<data::Connection> conexao = R08Fixture::conecta(*m_db);

        r08::R08Command comando(*conexao);
        r08::R08Parametros p;
        // The production line id comes from opening the lines, so this has to precede executa,
        // which receives it in the parameters.
        R08_VERIFY_SQL(p.idLinhaProducao = comando.abreLinhasProducao());
        p.dataAbate = R08Fixture::dia();
        r08::R08Command::Resultado resultado{};
        R08_VERIFY_SQL(resultado = comando.executa(p));
        QCOMPARE(resultado, r08::R08Command::Resultado::ComDados);
        const QString pdf = m_dir.filePath(QStringLiteral("comando.pdf"));
        // The report takes the same command object that executa has just run, so the data sets
        // read below can be compared with what was printed.
        r08::geraRelatorio(comando, {r08::R08Destino::Tipo::Pdf, pdf, QString()});

        // One page per chamber of the master, then the summary.
        data::DataSet &mestre = comando.dados().cds_Relatorio;
        QStringList camaras;
        // The order of the rows matters: the name at index i is expected on page i + 1. Calling
        // first() rewinds the cursor, wherever earlier use left it.
        for (mestre.first(); !mestre.eof(); mestre.next())
            camaras.append(mestre.value(QStringLiteral("CAMARA")).toString());
        const QStringList paginas = pdftools::pageTexts(pdf);
        QCOMPARE(paginas.size(), camaras.size() + 1);
        // Its bookmarks: each chamber on its page, as its header reads, then the summary.
        QStringList marcadores;
        // Each expected entry is a title, an at sign and a page number counted from 1. Two
        // chambers give entries for pages 1 and 2, and Resumo for page 3.
        for (int i = 0; i < camaras.size(); ++i)
            marcadores.append(camaras.at(i) + QStringLiteral(" @ ") + QString::number(i + 1));
        marcadores.append(QStringLiteral("Resumo @ ") + QString::number(paginas.size()));
        QCOMPARE(pdftools::outline(pdf), marcadores);
        for (int i = 0; i < paginas.size(); ++i) {
            const QString &pagina = paginas.at(i);
            QVERIFY2(pagina.contains(QStringLiteral("Mapeamento de Câmaras de Resfriamento")), qPrintable(pagina));
            QVERIFY2(contem(pagina, QStringLiteral("Habilitação:\\s+<Todas>")), qPrintable(pagina));
            QVERIFY(contem(pagina, QStringLiteral("Lote:\\s+<Todas>")));
            QVERIFY(contem(pagina, QStringLiteral("Câmara:\\s+<Todas>")));
            QVERIFY(contem(pagina, QStringLiteral("Página %1 de %2").arg(i + 1).arg(paginas.size())));
            // The summary is the last page, at index camaras.size(), so it skips the checks that
            // need a chamber.
            if (i < camaras.size()) {
                // The chamber name is data, so it is escaped; a dot or parenthesis in it would
                // otherwise act as pattern syntax.
                QVERIFY2(contem(pagina, QStringLiteral("Câmara:\\s+") + QRegularExpression::escape(camaras.at(i))),
                         qPrintable(pagina));
                QVERIFY(pagina.contains(QStringLiteral("Total de Meias Carcaças na Câmara:")));
                QVERIFY(pagina.contains(QLatin1String("TOTAL:")));
            }
        }

        // The totals line sums the summary rows.
        data::DataSet &resumo = comando.dados().cds_Resumo;
        int total = 0, desclassificados = 0, classificados = 0;
        for (resumo.first(); !resumo.eof(); resumo.next()) {
            total += resumo.value(QStringLiteral("TOTAL_CAMARA")).toInt();
            desclassificados += resumo.value(QStringLiteral("DESCLASSIFICADOS")).toInt();
            classificados += resumo.value(QStringLiteral("CLASSIFICADOS")).toInt();
        }
        // Without this, an empty summary would sum to zeros and could agree with a printed line of
        // zeros.
        QVERIFY(total > 0);
        // Rows of 10, 2, 8 and 5, 1, 4 must print as Total 15 3 12. The closing \s stops the 12
        // from also matching a printed 120.
        QVERIFY2(contem(paginas.last(), QStringLiteral("Total\\s+%1\\s+%2\\s+%3\\s")
                                            .arg(total).arg(desclassificados).arg(classificados)),
                 qPrintable(paginas.last()));

        // Arial is Liberation Sans here, embedded.
        const QString fontes = pdftools::fonts(pdf);
        // The dot doesn't match a line break, so the yes must stand on the same line as the font
        // name. The \S* lets style suffixes through.
        QVERIFY2(contem(fontes, QStringLiteral("LiberationSans\\S*\\s+(CID )?TrueType.*yes")), qPrintable(fontes));
        // The width comes first, so this also proves that the page is landscape.
        QVERIFY(pdftools::info(pdf).contains(QLatin1String("842 x 595 pts (A4)")));
    }

    void linhaDeComando_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        QTest::addColumn<bool>("celulaVermelha");

        // Neither of these two labels contains the other, because they differ right after "Total
        // de". That lets a row require one and forbid the other.
        const QString meias = QStringLiteral("Total de Meias Carcaças na Câmara:");
        const QString inteiras = QStringLiteral("Total de Carcaças na Câmara:");
        const QString emissao = QStringLiteral("Emissão:");
        const QString legenda = QStringLiteral("Legenda Conforme Para");
        const QString assinatura = QStringLiteral("Inspetor da Rastreabilidade");
        const QString sequestro = QStringLiteral("* Incluídas as Câmaras Sequestro");
        QTest::newRow("empresa por meia-carcaça, com emissão")
            << QStringList{QStringLiteral("--company"), QStringLiteral("1")}
            << QStringList{meias, emissao, legenda, QStringLiteral("TOTAL:"), QStringLiteral("Sistemas Exemplo")}
            << QStringList{inteiras, assinatura, sequestro} << true;
        QTest::newRow("sem conforme para, com assinaturas e sequestro")
            << QStringList{QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--no-conforme-para"),
                           QStringLiteral("--signatures"), QStringLiteral("--include-quarantine")}
            << QStringList{meias, emissao, assinatura, sequestro, QStringLiteral("7 - Sequestro")}
            << QStringList{legenda, QStringLiteral("TOTAL:")} << false;
        // The legend is expected here although no red cell is, so the legend text can't stand in
        // for the pixel check. Only the company differs from the first row's arguments.
        QTest::newRow("empresa por carcaça, sem emissão")
            << QStringList{QStringLiteral("--company"), QStringLiteral("2")}
            << QStringList{inteiras, legenda, QStringLiteral("21 - Câmara Vinte e Um")}
            << QStringList{meias, emissao} << false;
    }

    void linhaDeComando()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        QFETCH(bool, celulaVermelha);

        const QString pdf = m_dir.filePath(QStringLiteral("cli.pdf"));
        // The rows share one file name. Removing the file first keeps a run that writes nothing
        // from passing on the PDF of the row before.
        QFile::remove(pdf);
        const Saida s = roda(QStringList{QStringLiteral("--connection-file"), arquivoDeConexao(), QStringLiteral("--date"),
                                         QStringLiteral("05/03/2024"), QStringLiteral("--pdf"), pdf}
                             + args);
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        const QString texto = pdftools::text(pdf);
        for (const QString &t : presentes)
            QVERIFY2(texto.contains(t), qPrintable(t + QStringLiteral(" ausente:\n") + texto));
        for (const QString &t : ausentes)
            QVERIFY2(!texto.contains(t), qPrintable(t + QStringLiteral(" presente")));
        // "Emissão:" on every page or on none.
        const QStringList paginas = pdftools::pageTexts(pdf);
        // The expectation is derived from the row's list of present texts, so this literal must
        // stay equal to the one used in linhaDeComando_data.
        const bool comEmissao = presentes.contains(QStringLiteral("Emissão:"));
        for (const QString &pagina : paginas)
            QCOMPARE(pagina.contains(QStringLiteral("Emissão:")), comEmissao);

        int vermelhos = 0;
        // Pages count from 1 and the loop stops before the last one, the summary. With four pages
        // it renders 1 to 3.
        for (int p = 1; p < paginas.size(); ++p)
            vermelhos += pixelsVermelhos(pdf, p, m_dir);
        QCOMPARE(vermelhos > 0, celulaVermelha);
    }

    // The printer name must not exist on the machine that runs the test. The error has to quote
    // the name as given, and the exit code has to be 1.
    void impressoraInexistente()
    {
        const Saida s = roda({QStringLiteral("--connection-file"), arquivoDeConexao(), QStringLiteral("--date"),
                              QStringLiteral("05/03/2024"), QStringLiteral("--print"),
                              QStringLiteral("Impressora Inexistente R08")});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(QStringLiteral("A impressora \"Impressora Inexistente R08\" não foi encontrada.")),
                 qPrintable(s.err));
    }
};

QTEST_MAIN(tst_R08ReportPdf)
#include "tst_r08reportpdf.moc"
