#include "ReportCommand.h"

#include "TerminalProgress.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "database/ConnectionText.h"
#include "database/FormatSettings.h"
#include "database/StrToDate.h"
#include "database/TGlobal_Library.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Saida.h"
#include "reporting/Error.h"

#include <QDate>
#include <QFile>
#include <QTextStream>
#include <optional>

namespace {

const QString kDefaultCompany = QStringLiteral("DEFAULT COMPANY");

class UsageError : public data::Error
{
public:
    using data::Error::Error;
};

struct ReportOptions
{
    QString database;
    QString connectionFile;
    std::optional<QString> company;
    std::optional<double> line;
    QString lineText; // as given, for the messages
    QDate date;
    QStringList destinations, lots, chambers;
    bool conformePara = true;
    bool signatures = false;
    bool quarantine = false;
    bool help = false;
    std::optional<r08::R08Destino> destino; // the printed report, when asked for
    QString planilha, csv;                 // the exports, when asked for
};

ReportOptions parse(const QStringList &args)
{
    ReportOptions o;
    bool pdf = false, print = false, pdfA = false;
    r08::R08Destino destino;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &opt = args.at(i);
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("A opção %1 precisa de um valor.").arg(opt));
            return args.at(++i);
        };
        if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            o.help = true;
            return o;
        } else if (opt == QLatin1String("--db")) {
            o.database = value();
        } else if (opt == QLatin1String("--connection-file")) {
            o.connectionFile = value();
        } else if (opt == QLatin1String("--company")) {
            const QString v = value();
            bool ok = false;
            v.toInt(&ok);
            if (!ok)
                throw UsageError(QStringLiteral("Empresa inválida: '%1' (informe o código da empresa).").arg(v));
            o.company = v;
        } else if (opt == QLatin1String("--line")) {
            const QString v = value();
            bool ok = false;
            const double id = v.toDouble(&ok);
            if (!ok)
                throw UsageError(QStringLiteral("Linha de produção inválida: '%1'.").arg(v));
            o.line = id;
            o.lineText = v;
        } else if (opt == QLatin1String("--date")) {
            // Refused with the same words as the window's date editor.
            const QString v = value();
            try {
                o.date = database::StrToDate(v);
            } catch (const data::Error &e) {
                throw UsageError(e.message());
            }
        } else if (opt == QLatin1String("--destination")) {
            o.destinations << value();
        } else if (opt == QLatin1String("--lot")) {
            o.lots << value();
        } else if (opt == QLatin1String("--chamber")) {
            o.chambers << value();
        } else if (opt == QLatin1String("--no-conforme-para")) {
            o.conformePara = false;
        } else if (opt == QLatin1String("--signatures")) {
            o.signatures = true;
        } else if (opt == QLatin1String("--include-quarantine")) {
            o.quarantine = true;
        } else if (opt == QLatin1String("--pdf")) {
            pdf = true;
            destino.tipo = r08::R08Destino::Tipo::Pdf;
            destino.arquivo = value();
        } else if (opt == QLatin1String("--pdfa")) {
            pdfA = true;
        } else if (opt == QLatin1String("--print")) {
            print = true;
            destino.tipo = r08::R08Destino::Tipo::Impressora;
            if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                destino.impressora = args.at(++i);
        } else if (opt == QLatin1String("--xlsx")) {
            o.planilha = value();
        } else if (opt == QLatin1String("--csv")) {
            o.csv = value();
        } else {
            throw UsageError(QStringLiteral("Opção desconhecida: %1").arg(opt));
        }
    }
    if (o.database.isEmpty() == o.connectionFile.isEmpty())
        throw UsageError(QStringLiteral("Informe o banco com --db ou com --connection-file (um dos dois)."));
    if (pdf && print)
        throw UsageError(QStringLiteral("Informe o destino com --pdf ou com --print (um dos dois)."));
    if (!pdf && !print && o.planilha.isEmpty() && o.csv.isEmpty())
        throw UsageError(QStringLiteral("Informe o destino com --pdf, --print, --xlsx ou --csv."));
    if (pdfA && !pdf)
        throw UsageError(QStringLiteral("A opção --pdfa vale só com --pdf."));
    destino.pdfA = pdfA;
    if (pdf || print)
        o.destino = destino;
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
        connection.setParam(kDefaultCompany, *o.company);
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

    r08::R08Command command(connection);
    r08::R08Parametros p;
    p.idLinhaProducao = command.abreLinhasProducao();
    if (o.line) {
        if (!command.escolheLinha(*o.line))
            throw data::Error(QStringLiteral("A linha de produção %1 não está entre as linhas disponíveis.")
                                  .arg(o.lineText));
        p.idLinhaProducao = *o.line;
    }
    p.dataAbate = o.date.isValid() ? o.date : QDate::currentDate();
    p.destinos = o.destinations.join(QLatin1Char('\n'));
    p.lotes = o.lots.join(QLatin1Char('\n'));
    p.camaras = o.chambers.join(QLatin1Char('\n'));
    p.exibirConformePara = o.conformePara;
    p.exibirAssinatura = o.signatures;
    p.incluirCamaraSequestro = o.quarantine;

    TerminalProgress progress;
    if (command.executa(p, progress.progress()) == r08::R08Command::Resultado::SemDados) {
        progress.clear();
        out << r08::R08Command::mensagemSemDados() << Qt::endl;
        return 3;
    }
    if (!o.planilha.isEmpty())
        r08::exportaPlanilha(command, o.planilha);
    if (!o.csv.isEmpty())
        r08::exportaCsv(command, o.csv);
    if (o.destino)
        r08::geraRelatorio(command, *o.destino, progress.progress());
    return 0;
}

} // namespace

QString reportUsage()
{
    return QStringLiteral(
        "r08 report (--db ARQUIVO | --connection-file ARQUIVO) [--company N] [--line ID]\n"
        "           [--date DD/MM/AAAA] [--destination SIGLA]... [--lot N]... [--chamber N]...\n"
        "           [--no-conforme-para] [--signatures] [--include-quarantine]\n"
        "           [--pdf ARQUIVO [--pdfa] | --print [IMPRESSORA]] [--xlsx ARQUIVO] [--csv ARQUIVO]\n"
        "  Ao menos um destino. --pdfa: PDF/A-1b para arquivamento. --xlsx: planilha com as\n"
        "  abas Carcaças, Resumo e Legendas; --csv: as carcaças, separadas por ponto e vírgula.\n"
        "  Sem --line: a primeira linha da empresa; sem --date: hoje.\n"
        "  Saída: 0 gerado, 1 erro, 2 uso incorreto, 3 nenhum mapeamento na data.\n");
}

int runReport(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    ReportOptions options;
    try {
        options = parse(arguments);
        if (options.help) {
            out << reportUsage() << Qt::flush;
            return 0;
        }
    } catch (const UsageError &e) {
        err << e.message() << Qt::endl << reportUsage() << Qt::flush;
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
