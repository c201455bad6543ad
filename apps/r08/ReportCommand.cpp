#include "ReportCommand.h"

#include "CommandLine.h"
#include "TerminalProgress.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "database/ConnectionText.h"
#include "database/FormatSettings.h"
#include "database/StrToDate.h"
#include "database/StrToInt.h"
#include "database/TGlobal_Library.h"
#include "reports/r08/Instrucoes.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Saida.h"
#include "reporting/Error.h"
#include "reporting/FileIdentity.h"

#include <QDate>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <optional>

namespace {

const QString kDefaultCompany = database::ConnectionText::defaultCompanyKey();
constexpr int kMinDpi = 30, kMaxDpi = 600, kDefaultDpi = 150;

struct ReportOptions
{
    QString database;
    QString connectionFile;
    std::optional<int> company;
    std::optional<int> line;
    QDate date;
    QStringList destinations, lots, chambers;
    bool conformePara = true;
    bool signatures = false;
    bool quarantine = false;
    bool map = false; // the command reads the chamber map
    r08::R08Saidas saidas;
};

// A value with a control character shown as the user would have typed it (\n, \t, \xNN).
QString visible(const QString &value)
{
    QString shown;
    for (const QChar c : value) {
        if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// The filters reach the command one value a line, as the window's boxes hold them: a
// line break inside one value would silently make it two.
void refuseControlCharacters(const cli::CommandLine &line, const QString &name)
{
    for (const QString &value : line.values(name)) {
        const bool control = std::any_of(value.cbegin(), value.cend(),
                                         [](QChar c) { return c.category() == QChar::Other_Control; });
        if (control)
            throw cli::UsageError{QStringLiteral("O valor de --%1 tem uma quebra de linha ou outro caractere de "
                                                 "controle: '%2' (repita a opção para cada valor).")
                                      .arg(name, visible(value))};
    }
}

// Every file the run reads or writes is a different file: an output written over the
// database, the connection file or another output would destroy it.
void refuseSharedFiles(const ReportOptions &o)
{
    QList<std::pair<QString, QString>> files; // option, path
    const auto add = [&files](const char *option, const QString &path) {
        if (!path.isEmpty())
            files.append({QLatin1String(option), path});
    };
    add("--db", o.database);
    add("--connection-file", o.connectionFile);
    if (o.saidas.relatorio && o.saidas.relatorio->tipo == r08::R08Destino::Tipo::Pdf)
        add("--pdf", o.saidas.relatorio->arquivo);
    add("--xlsx", o.saidas.planilha);
    add("--csv", o.saidas.csv);
    add("--mapa-png", o.saidas.mapaPng);
    const qsizetype inputs = !o.database.isEmpty() + !o.connectionFile.isEmpty();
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
    const auto option = [&line](const QString &name, const QString &description, const QString &value = {}) {
        line.addOption(QCommandLineOption(name, description, value));
    };
    option(QStringLiteral("db"), QStringLiteral("O banco SQLite."), QStringLiteral("ARQUIVO"));
    option(QStringLiteral("connection-file"),
           QStringLiteral("O texto de conexão do sistema principal (SERVER NAME=…, USER NAME=…, PASSWORD=…, "
                          "DEFAULT COMPANY=…), em vez de --db."),
           QStringLiteral("ARQUIVO"));
    option(QStringLiteral("company"), QStringLiteral("O código da empresa."), QStringLiteral("N"));
    option(QStringLiteral("line"), QStringLiteral("A linha de produção."), QStringLiteral("ID"));
    option(QStringLiteral("date"), QStringLiteral("A data do abate."), QStringLiteral("DD/MM/AAAA"));
    option(QStringLiteral("destination"), QStringLiteral("Um destino (repita para vários)."), QStringLiteral("SIGLA"));
    option(QStringLiteral("lot"), QStringLiteral("Um lote (repita para vários)."), QStringLiteral("N"));
    option(QStringLiteral("chamber"), QStringLiteral("Uma câmara (repita para várias)."), QStringLiteral("N"));
    option(QStringLiteral("no-conforme-para"), QStringLiteral("Sem os destinos \"conforme para\"."));
    option(QStringLiteral("signatures"), QStringLiteral("Com o quadro de assinaturas."));
    option(QStringLiteral("include-quarantine"), QStringLiteral("Com as câmaras de sequestro."));
    option(QStringLiteral("pdf"), QStringLiteral("Grava o relatório em PDF."), QStringLiteral("ARQUIVO"));
    option(QStringLiteral("pdfa"), QStringLiteral("Com --pdf: PDF/A-1b, para arquivamento."));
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
    for (const char *filter : {"destination", "lot", "chamber"})
        refuseControlCharacters(line, QLatin1String(filter));
    o.database = line.value(QStringLiteral("db"));
    o.connectionFile = line.value(QStringLiteral("connection-file"));
    const auto whole = [&line](const QString &name) {
        QList<int> numbers;
        for (const QString &v : line.values(name))
            numbers << cli::convertValue(QStringLiteral("--") + name, v, database::StrToInt);
        return numbers;
    };
    if (line.isSet(QStringLiteral("company")))
        o.company = whole(QStringLiteral("company")).constLast();
    if (line.isSet(QStringLiteral("line")))
        o.line = whole(QStringLiteral("line")).constLast();
    if (line.isSet(QStringLiteral("date")))
        o.date = cli::convertValue(QStringLiteral("--date"), line.value(QStringLiteral("date")), database::StrToDate);
    o.destinations = line.values(QStringLiteral("destination"));
    // Lots and chambers go to the command as the window's boxes hold them, as typed;
    // each is a whole number.
    whole(QStringLiteral("lot"));
    whole(QStringLiteral("chamber"));
    o.lots = line.values(QStringLiteral("lot"));
    o.chambers = line.values(QStringLiteral("chamber"));
    o.conformePara = !line.isSet(QStringLiteral("no-conforme-para"));
    o.signatures = line.isSet(QStringLiteral("signatures"));
    o.quarantine = line.isSet(QStringLiteral("include-quarantine"));
    o.saidas.planilha = line.value(QStringLiteral("xlsx"));
    o.saidas.csv = line.value(QStringLiteral("csv"));
    o.saidas.mapaPng = line.value(QStringLiteral("mapa-png"));
    const bool map = line.isSet(QStringLiteral("mapa"));
    if (line.isSet(QStringLiteral("dpi"))) {
        if (o.saidas.mapaPng.isEmpty())
            throw cli::UsageError{QStringLiteral("A opção --dpi vale só com --mapa-png.")};
        const int dpi = cli::convertValue(QStringLiteral("--dpi"), line.value(QStringLiteral("dpi")), database::StrToInt);
        if (dpi < kMinDpi || dpi > kMaxDpi)
            throw cli::UsageError{QStringLiteral("A resolução de --dpi vai de %1 a %2.").arg(kMinDpi).arg(kMaxDpi)};
        o.saidas.dpi = dpi;
    }
    o.map = map || !o.saidas.mapaPng.isEmpty();

    const bool pdf = line.isSet(QStringLiteral("pdf"));
    const bool print = line.isSet(QStringLiteral("print"));
    const bool pdfA = line.isSet(QStringLiteral("pdfa"));
    if (o.database.isEmpty() == o.connectionFile.isEmpty())
        throw cli::UsageError{QStringLiteral("Informe o banco com --db ou com --connection-file (um dos dois).")};
    if (pdf && print)
        throw cli::UsageError{QStringLiteral("Informe o destino com --pdf ou com --print (um dos dois).")};
    if (!pdf && !print && o.saidas.planilha.isEmpty() && o.saidas.csv.isEmpty() && o.saidas.mapaPng.isEmpty())
        throw cli::UsageError{QStringLiteral("Informe o destino com --pdf, --print, --xlsx, --csv ou --mapa-png.")};
    if (map && !pdf && !print)
        throw cli::UsageError{QStringLiteral("A opção --mapa vale só com --pdf ou --print.")};
    if (pdfA && !pdf)
        throw cli::UsageError{QStringLiteral("A opção --pdfa vale só com --pdf.")};
    if (pdf || print) {
        r08::R08Destino destino;
        destino.tipo = pdf ? r08::R08Destino::Tipo::Pdf : r08::R08Destino::Tipo::Impressora;
        destino.arquivo = line.value(QStringLiteral("pdf"));
        destino.impressora = line.value(QStringLiteral("print"));
        destino.pdfA = pdfA;
        destino.mapa = map;
        o.saidas.relatorio = destino;
    }
    refuseSharedFiles(o);
    return o;
}

// The connection as the host's DBSyncXE sets it, from the NAME=VALUE lines of a
// connection file or from a database path alone.
void configure(data::Connection &connection, const ReportOptions &o)
{
    if (!o.database.isEmpty()) {
        connection.setDatabase(o.database);
    } else {
        QFile file(o.connectionFile);
        if (!file.open(QIODevice::ReadOnly))
            throw data::Error(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2")
                                  .arg(o.connectionFile, file.errorString()));
        const database::ConnectionText text(QString::fromLocal8Bit(file.readAll()));
        text.setLogin(connection);
        const QString company = text.value(kDefaultCompany);
        if (!company.isEmpty())
            connection.setParam(kDefaultCompany, company);
    }
    if (o.company)
        connection.setParam(kDefaultCompany, QString::number(*o.company));
}

// A company named on the command line must be one the user may work with: the line
// list would otherwise fall back on another company's lines.
void checkCompany(data::Connection &connection, int company)
{
    data::Query q(connection);
    q.setSql(r08::instrucao(QStringLiteral("EmpresaDoUsuario")));
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), company);
    const data::DataSet answer = q.open();
    if (answer.value(QStringLiteral("EXISTE")).toInt() == 0)
        throw data::Error(QStringLiteral("A empresa %1 não existe.").arg(company));
    if (answer.value(QStringLiteral("PERMITIDA")).toInt() != 1)
        throw data::Error(QStringLiteral("A empresa %1 não está entre as empresas com que o usuário pode trabalhar.")
                              .arg(company));
}

int run(const ReportOptions &o, QTextStream &out)
{
    database::TGlobal_Library library;
    database::setGlobal_Library(&library);
    struct Release
    {
        ~Release() { database::setGlobal_Library(nullptr); }
    } release;

    data::Connection &connection = *library.DBXConnection;
    configure(connection, o);
    connection.open();
    if (o.company)
        checkCompany(connection, *o.company);

    r08::R08Command command(connection);
    r08::R08Parametros p;
    p.idLinhaProducao = command.abreLinhasProducao();
    if (o.line) {
        if (!command.escolheLinha(*o.line))
            throw data::Error(QStringLiteral("A linha de produção %1 não está entre as linhas disponíveis.")
                                  .arg(*o.line));
        p.idLinhaProducao = *o.line;
    }
    p.dataAbate = o.date.isValid() ? o.date : QDate::currentDate();
    p.destinos = o.destinations.join(QLatin1Char('\n'));
    p.lotes = o.lots.join(QLatin1Char('\n'));
    p.camaras = o.chambers.join(QLatin1Char('\n'));
    p.exibirConformePara = o.conformePara;
    p.exibirAssinatura = o.signatures;
    p.incluirCamaraSequestro = o.quarantine;
    p.incluirMapa = o.map;

    TerminalProgress progress;
    if (command.executa(p, progress.progress()) == r08::R08Command::Resultado::SemDados) {
        progress.clear();
        out << r08::R08Command::mensagemSemDados() << Qt::endl;
        return 3;
    }
    r08::geraSaidas(command, o.saidas, progress.progress());
    return 0;
}

} // namespace

int runReport(const QByteArrayList &arguments, QTextStream &out, QTextStream &err)
{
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
    try {
        return run(options, out);
    } catch (const data::Error &e) {
        err << e.message() << Qt::endl;
        return 1;
    } catch (const reporting::Error &e) {
        err << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        err << QString::fromLocal8Bit(e.what()) << Qt::endl;
        return 1;
    }
}
