/*
 * Produces the R08 report from the command line, without a window. The arguments are first turned
 * into a ReportOptions, with every rule on combining options checked there, before any database
 * work. The run then connects, executes the report command once and hands it to geraSaidas, which
 * writes all the requested outputs from that single read. Misuse of the options, failures and a
 * day without data each end with their own exit code.
 */
#include "ReportCommand.h"

#include "CommandLine.h"
#include "ReportInputs.h"
#include "TerminalProgress.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "locale/FormatSettings.h"
#include "locale/StrToInt.h"
#include "reporting/FileIdentity.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Saida.h"
#include "session/TGlobal_Library.h"

#include <QDate>
#include <QTextStream>
#include <optional>

namespace {

// The default goes into the help text only. Without --dpi the run uses the value R08Saidas starts
// with, so a change here needs the same change there.
constexpr int kMinDpi = 30, kMaxDpi = 600, kDefaultDpi = 150;

struct ReportOptions
{
    ConnectionOptions connection;
    ReportFilters filters;
    bool signatures = false;
    // Wider than the report's own map setting: --mapa-png needs the map data too, without putting
    // the map in the PDF.
    bool map = false; // the command reads the chamber map
    r08::R08Saidas saidas;
};

// Every file the run reads or writes is a different file: an output written over the
// database, the connection file or another output would destroy it.
void refuseSharedFiles(const ReportOptions &o)
{
    // Order matters: the inputs must come first, since the comparison below tells them from the
    // outputs by position.
    QList<std::pair<QString, QString>> files; // option, path
    const auto add = [&files](const char *option, const QString &path) {
        // An option that was not given has an empty path and takes no part.
        if (!path.isEmpty())
            files.append({QLatin1String(option), path});
    };
    add("--db", o.connection.database);
    add("--connection-file", o.connection.connectionFile);
    // A printed report has no file to compare.
    if (o.saidas.relatorio && o.saidas.relatorio->tipo == r08::R08Destino::Tipo::Pdf)
        add("--pdf", o.saidas.relatorio->arquivo);
    add("--xlsx", o.saidas.planilha);
    add("--csv", o.saidas.csv);
    add("--mapa-png", o.saidas.mapaPng);
    // Counts the input entries added above, from 0 to 2. The outer loop starts past them, so two
    // inputs are not compared with each other, while each output is compared with everything
    // before it. With --db, --pdf and --csv the count is 1: the PDF is checked against the
    // database, then the CSV against both. A new input option must be added to this sum as well as
    // to the list.
    const qsizetype inputs = !o.connection.database.isEmpty() + !o.connection.connectionFile.isEmpty();
    for (qsizetype i = inputs; i < files.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (reporting::sameFile(files.at(i).second, files.at(j).second))
                throw cli::UsageError{QStringLiteral("As opções %1 e %2 indicam o mesmo arquivo: %3. Use um arquivo "
                                                     "diferente para cada uma.")
                                          .arg(files.at(j).first, files.at(i).first, files.at(i).second)};
        }
    }
}

cli::CommandLine commandLine()
{
    cli::CommandLine line(QStringLiteral("r08 report"),
                          QStringLiteral("O relatório R08 de uma linha e data, sem janela: em PDF, na impressora,\n"
                                         "em planilha ou em CSV (ao menos um destino). Sem --line: a primeira linha\n"
                                         "da empresa; sem --date: hoje.\n"
                                         "Saída: 0 gerado, 1 erro, 2 uso incorreto, 3 nenhum mapeamento na data."));
    // An empty value name makes the option a flag; with a name it takes a value.
    const auto option = [&line](const QString &name, const QString &description, const QString &value = {}) {
        line.addOption(QCommandLineOption(name, description, value));
    };
    addConnectionOptions(line);
    addFilterOptions(line);
    option(QStringLiteral("signatures"), QStringLiteral("Com o quadro de assinaturas."));
    option(QStringLiteral("pdf"), QStringLiteral("Grava o relatório em PDF."), QStringLiteral("ARQUIVO"));
    option(QStringLiteral("pdfa"), QStringLiteral("Com --pdf: PDF/A-1b, para arquivamento."));
    // Registered apart from the others because its value may be left out.
    line.addOptionalValueOption(
        QCommandLineOption(QStringLiteral("print"),
                           QStringLiteral("Imprime o relatório na impressora dada ou, sem ela, na padrão."),
                           QStringLiteral("IMPRESSORA")));
    option(QStringLiteral("xlsx"), QStringLiteral("Grava a planilha com as abas Carcaças, Resumo e Legendas."),
           QStringLiteral("ARQUIVO"));
    option(QStringLiteral("csv"), QStringLiteral("Grava as carcaças separadas por ponto e vírgula."),
           QStringLiteral("ARQUIVO"));
    option(QStringLiteral("mapa"), QStringLiteral("Com --pdf ou --print: o Mapa das Câmaras antes das câmaras."));
    option(QStringLiteral("mapa-png"), QStringLiteral("Grava só o Mapa das Câmaras como imagem PNG."),
           QStringLiteral("ARQUIVO"));
    option(QStringLiteral("dpi"), QStringLiteral("Com --mapa-png: a resolução da imagem, de %1 a %2 (padrão %3).")
                                      .arg(kMinDpi).arg(kMaxDpi).arg(kDefaultDpi),
           QStringLiteral("N"));
    line.addVerboseOption();
    return line;
}

ReportOptions parse(const cli::CommandLine &line)
{
    ReportOptions o;
    if (!line.positionalArguments().isEmpty())
        throw cli::UsageError{QStringLiteral("Argumento inesperado: %1").arg(line.positionalArguments().first())};
    o.connection = parseConnectionOptions(line);
    o.filters = parseFilters(line);
    o.signatures = line.isSet(QStringLiteral("signatures"));
    // An option that was not given reads as an empty string, and an empty path means that the
    // output is not wanted.
    o.saidas.planilha = line.value(QStringLiteral("xlsx"));
    o.saidas.csv = line.value(QStringLiteral("csv"));
    o.saidas.mapaPng = line.value(QStringLiteral("mapa-png"));
    const bool map = line.isSet(QStringLiteral("mapa"));
    if (line.isSet(QStringLiteral("dpi"))) {
        if (o.saidas.mapaPng.isEmpty())
            throw cli::UsageError{QStringLiteral("A opção --dpi vale só com --mapa-png.")};
        const int dpi = cli::convertValue(QStringLiteral("--dpi"), line.value(QStringLiteral("dpi")), locale::StrToInt);
        // Both limits are allowed: 30 and 600 pass, 29 and 601 are refused.
        if (dpi < kMinDpi || dpi > kMaxDpi)
            throw cli::UsageError{QStringLiteral("A resolução de --dpi vai de %1 a %2.").arg(kMinDpi).arg(kMaxDpi)};
        o.saidas.dpi = dpi;
    }
    // With --pdf and --mapa-png but no --mapa, this is true, so the map is read, while the
    // report's own setting below stays false.
    o.map = map || !o.saidas.mapaPng.isEmpty();

    // Presence is asked with isSet, not judged by the value: --print without a printer has an
    // empty value and still means printing.
    const bool pdf = line.isSet(QStringLiteral("pdf"));
    const bool print = line.isSet(QStringLiteral("print"));
    const bool pdfA = line.isSet(QStringLiteral("pdfa"));
    if (pdf && print)
        throw cli::UsageError{QStringLiteral("Informe o destino com --pdf ou com --print (um dos dois).")};
    if (!pdf && !print && o.saidas.planilha.isEmpty() && o.saidas.csv.isEmpty() && o.saidas.mapaPng.isEmpty())
        throw cli::UsageError{QStringLiteral("Informe o destino com --pdf, --print, --xlsx, --csv ou --mapa-png.")};
    // Tests the --mapa flag itself, not o.map, so that --mapa-png remains valid on its own.
    if (map && !pdf && !print)
        throw cli::UsageError{QStringLiteral("A opção --mapa vale só com --pdf ou --print.")};
    if (pdfA && !pdf)
        throw cli::UsageError{QStringLiteral("A opção --pdfa vale só com --pdf.")};
    // With neither option, relatorio stays unset. Otherwise one of arquivo and impressora is
    // empty, since the two options exclude each other.
    if (pdf || print) {
        r08::R08Destino destino;
        destino.tipo = pdf ? r08::R08Destino::Tipo::Pdf : r08::R08Destino::Tipo::Impressora;
        destino.arquivo = line.value(QStringLiteral("pdf"));
        destino.impressora = line.value(QStringLiteral("print"));
        destino.pdfA = pdfA;
        destino.mapa = map;
        o.saidas.relatorio = destino;
    }
    // Last, because it needs every output path in place, the report's included.
    refuseSharedFiles(o);
    return o;
}

int run(const ReportOptions &o, QTextStream &out)
{
    session::TGlobal_Library library;
    session::setGlobal_Library(&library);
    // The global pointer refers to a local object, so it has to be cleared on every way out,
    // exceptions and the early return included. Declared after the library, this guard is
    // destroyed first, so the pointer is reset while the library still exists.
    struct Release
    {
        ~Release() { session::setGlobal_Library(nullptr); }
    } release;

    data::Connection &connection = *library.DBXConnection;
    configureConnection(connection, o.connection);
    connection.open();
    // The check comes after open, on the live connection, and only when a company was given.
    if (o.connection.company)
        checkCompany(connection, *o.connection.company);

    r08::R08Command command(connection);
    r08::R08Parametros p = prepareCommand(command, o.filters);
    // prepareCommand returns the parameters from the filters; the two settings that are not
    // filters are added before the command runs.
    p.exibirAssinatura = o.signatures;
    p.incluirMapa = o.map;

    TerminalProgress progress;
    if (command.executa(p, progress.progress()) == r08::R08Command::Resultado::SemDados) {
        // Cleared first, so that the message does not land on the progress display.
        progress.clear();
        out << r08::R08Command::mensagemSemDados() << Qt::endl;
        // Leaves before geraSaidas, so no output is produced on a day without data.
        return 3;
    }
    r08::geraSaidas(command, o.saidas, progress.progress());
    return 0;
}

} // namespace

int runReport(const QByteArrayList &arguments, QTextStream &out, QTextStream &err)
{
    // Declared outside the try blocks: the first handler prints its help text, and the options
    // filled in the first block are used by the second.
    cli::CommandLine line = commandLine();
    ReportOptions options;
    try {
        line.parse(arguments);
        if (const std::optional<QString> answer = line.answer()) {
            out << *answer << Qt::flush;
            return 0;
        }
        options = parse(line);
    } catch (const cli::UsageError &e) {
        err << e.message << Qt::endl << line.helpText() << Qt::flush;
        return 2;
    }
    // Kept apart from the parsing, so that a failure during the run prints its message without the
    // help text.
    try {
        return run(options, out);
    } catch (const base::Error &e) {
        err << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        // what() gives plain bytes, taken here as text in the local encoding.
        err << QString::fromLocal8Bit(e.what()) << Qt::endl;
        return 1;
    }
}
