/*
 * Turns command-line options into a configured connection and into the parameters of one report.
 * The options are declared on a CommandLine, then parsed into two plain structs, ConnectionOptions
 * and ReportFilters; bad values surface there, before a database is involved. The structs are
 * applied later: configureConnection fills the connection, checkCompany runs a query on it and so
 * must come after, and prepareCommand picks the production line and joins the filters into the
 * text form the report takes.
 */
#include "ReportInputs.h"

#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "locale/StrToDate.h"
#include "locale/StrToInt.h"
#include "reports/r08/Instrucoes.h"
#include "reports/r08/R08Command.h"
#include "session/ConnectionText.h"

#include <QFile>
#include <algorithm>

namespace {

// The same key reads the company from the connection file and sets it on the connection, so file
// and option write one parameter.
const QString kDefaultCompany = session::ConnectionText::defaultCompanyKey();

// Converts each occurrence of a repeatable option, in the order given; one bad value throws for
// the whole list. An absent option gives an empty list, so callers that take constLast() test
// isSet() first.
QList<int> wholeNumbers(const cli::CommandLine &line, const QString &name)
{
    QList<int> numbers;
    for (const QString &v : line.values(name))
        numbers << cli::convertValue(QStringLiteral("--") + name, v, locale::StrToInt);
    return numbers;
}

// A value with a control character shown as the user would have typed it (\n, \t, \xNN).
QString visible(const QString &value)
{
    // Newline, return and tab are control characters too, so they are tested before the general
    // case. An escape character, code 27, comes out as \x1b; the width of 2 pads code 7 to \x07.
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
        // Both texts go into one arg() call, which fills the places in a single pass: a %1 typed
        // inside the value stays as typed.
        if (control)
            throw cli::UsageError{QStringLiteral("O valor de --%1 tem uma quebra de linha ou outro caractere de "
                                                 "controle: '%2' (repita a opção para cada valor).")
                                      .arg(name, visible(value))};
    }
}

} // namespace

void addConnectionOptions(cli::CommandLine &line)
{
    line.addOption(QCommandLineOption(QStringLiteral("db"), QStringLiteral("O banco SQLite."), QStringLiteral("ARQUIVO")));
    line.addOption(QCommandLineOption(
        QStringLiteral("connection-file"),
        QStringLiteral("O texto de conexão do sistema principal (SERVER NAME=…, USER NAME=…, PASSWORD=…, "
                       "DEFAULT COMPANY=…), em vez de --db."),
        QStringLiteral("ARQUIVO")));
    line.addOption(
        QCommandLineOption(QStringLiteral("company"), QStringLiteral("O código da empresa."), QStringLiteral("N")));
}

ConnectionOptions parseConnectionOptions(const cli::CommandLine &line)
{
    ConnectionOptions o;
    o.database = line.value(QStringLiteral("db"));
    o.connectionFile = line.value(QStringLiteral("connection-file"));
    // The last one wins when the option is repeated: --company 1 --company 2 gives 2. Without it
    // the field stays empty, which leaves the choice to the connection file.
    if (line.isSet(QStringLiteral("company")))
        o.company = wholeNumbers(line, QStringLiteral("company")).constLast();
    // Equal emptiness means both are missing or both are given, and either is refused. An option
    // given with an empty value counts as missing.
    if (o.database.isEmpty() == o.connectionFile.isEmpty())
        throw cli::UsageError{QStringLiteral("Informe o banco com --db ou com --connection-file (um dos dois).")};
    return o;
}

void addFilterOptions(cli::CommandLine &line)
{
    // An option without a value name is a plain flag to QCommandLineOption; the last two below
    // rely on that default.
    const auto option = [&line](const QString &name, const QString &description, const QString &value = {}) {
        line.addOption(QCommandLineOption(name, description, value));
    };
    option(QStringLiteral("line"), QStringLiteral("A linha de produção."), QStringLiteral("ID"));
    option(QStringLiteral("date"), QStringLiteral("A data do abate."), QStringLiteral("DD/MM/AAAA"));
    option(QStringLiteral("destination"), QStringLiteral("Um destino (repita para vários)."), QStringLiteral("SIGLA"));
    option(QStringLiteral("lot"), QStringLiteral("Um lote (repita para vários)."), QStringLiteral("N"));
    option(QStringLiteral("chamber"), QStringLiteral("Uma câmara (repita para várias)."), QStringLiteral("N"));
    option(QStringLiteral("no-conforme-para"), QStringLiteral("Sem os destinos \"conforme para\"."));
    option(QStringLiteral("include-quarantine"), QStringLiteral("Com as câmaras de sequestro."));
}

ReportFilters parseFilters(const cli::CommandLine &line)
{
    ReportFilters f;
    // Only the filters later joined with line breaks need this check; line and date are converted
    // to typed values instead.
    for (const char *filter : {"destination", "lot", "chamber"})
        refuseControlCharacters(line, QLatin1String(filter));
    if (line.isSet(QStringLiteral("line")))
        f.line = wholeNumbers(line, QStringLiteral("line")).constLast();
    if (line.isSet(QStringLiteral("date")))
        f.date = cli::convertValue(QStringLiteral("--date"), line.value(QStringLiteral("date")), locale::StrToDate);
    f.destinations = line.values(QStringLiteral("destination"));
    // Lots and chambers go to the command as the window's boxes hold them, as typed;
    // each is a whole number.
    wholeNumbers(line, QStringLiteral("lot"));
    // The returned list is dropped; the call is made for the exception a bad value raises.
    wholeNumbers(line, QStringLiteral("chamber"));
    f.lots = line.values(QStringLiteral("lot"));
    f.chambers = line.values(QStringLiteral("chamber"));
    // This flag switches off something that is on by default, hence the negation; the quarantine
    // flag switches on something that is off.
    f.conformePara = !line.isSet(QStringLiteral("no-conforme-para"));
    f.quarantine = line.isSet(QStringLiteral("include-quarantine"));
    return f;
}

// The connection as the host's DBSyncXE sets it.
void configureConnection(data::Connection &connection, const ConnectionOptions &o)
{
    // The database path is looked at first; parseConnectionOptions has made sure that exactly one
    // of the two is filled.
    if (!o.database.isEmpty()) {
        connection.setDatabase(o.database);
    } else {
        QFile file(o.connectionFile);
        if (!file.open(QIODevice::ReadOnly))
            throw base::Error(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2")
                                  .arg(o.connectionFile, file.errorString()));
        // The bytes are decoded with the system's local encoding, so accented names or passwords
        // depend on the locale of the process.
        const session::ConnectionText text(QString::fromLocal8Bit(file.readAll()));
        text.setLogin(connection);
        // An empty company in the file is not passed on, so it cannot overwrite the connection's
        // own value with nothing.
        const QString company = text.value(kDefaultCompany);
        if (!company.isEmpty())
            connection.setParam(kDefaultCompany, company);
    }
    // Must stay after the file is read, so that the option overrides it: company 1 in the file and
    // --company 2 end as 2.
    if (o.company)
        connection.setParam(kDefaultCompany, QString::number(*o.company));
}

// One statement answers two questions, and the order of the tests picks the message: an unknown
// company is reported as such before permission is considered. PERMITIDA has to be exactly 1 to
// pass.
void checkCompany(data::Connection &connection, int company)
{
    data::Query q(connection);
    q.setSql(r08::instrucao(QStringLiteral("EmpresaDoUsuario")));
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), company);
    const data::DataSet answer = q.open();
    if (answer.value(QStringLiteral("EXISTE")).toInt() == 0)
        throw base::Error(QStringLiteral("A empresa %1 não existe.").arg(company));
    if (answer.value(QStringLiteral("PERMITIDA")).toInt() != 1)
        throw base::Error(QStringLiteral("A empresa %1 não está entre as empresas com que o usuário pode trabalhar.")
                              .arg(company));
}

r08::R08Parametros prepareCommand(r08::R08Command &command, const ReportFilters &f)
{
    r08::R08Parametros p;
    // Opening the list comes first, because escolheLinha picks from it; the line it returns stands
    // when the filters name none.
    p.idLinhaProducao = command.abreLinhasProducao();
    if (f.line) {
        if (!command.escolheLinha(*f.line))
            throw UnknownLine(
                QStringLiteral("A linha de produção %1 não está entre as linhas disponíveis.").arg(*f.line));
        p.idLinhaProducao = *f.line;
    }
    // Today is read on each call, not when the options are parsed, so filters kept past midnight
    // follow the new day.
    p.dataAbate = f.date.isValid() ? f.date : QDate::currentDate();
    // One value a line: lots 12 and 15 become "12\n15", and an empty list becomes an empty text.
    // Parsing refuses line breaks inside a value, which keeps this join unambiguous.
    p.destinos = f.destinations.join(QLatin1Char('\n'));
    p.lotes = f.lots.join(QLatin1Char('\n'));
    p.camaras = f.chambers.join(QLatin1Char('\n'));
    p.exibirConformePara = f.conformePara;
    p.incluirCamaraSequestro = f.quarantine;
    return p;
}
