/*
 * Writes the demo plant database, either to a SQLite file or to a PostgreSQL server, and prints
 * its summary. The arguments are checked first; then the run takes one of two routes. A connection
 * file that names a PostgreSQL server is served through the connection and returns early, while
 * every other case comes down to a file path and also needs the role password. Problems are thrown
 * where they are found and turned into exit codes by the handlers at the end.
 */
#include "DemoDbCommand.h"

#include "CommandLine.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "locale/FormatSettings.h"
#include "schema/demo/DemoDatabase.h"
#include "session/ConnectionText.h"
#include "session/HostDatabase.h"
#include "session/Settings.h"

#include <QDate>
#include <QFile>
#include <QTextStream>

namespace {

cli::CommandLine commandLine()
{
    cli::CommandLine line(QStringLiteral("r08 demo-db"),
                          QStringLiteral("Grava o banco de demonstração de uma planta (num arquivo SQLite ou\n"
                                         "no servidor do arquivo de conexão) e mostra o seu resumo."));
    line.addPositionalArgument(QStringLiteral("caminho"), QStringLiteral("O arquivo SQLite a gravar."),
                               QStringLiteral("[CAMINHO]"));
    line.addOption(QCommandLineOption(QStringLiteral("connection-file"),
                                      QStringLiteral("O texto de conexão do banco a gravar, em vez do caminho."),
                                      QStringLiteral("ARQUIVO")));
    line.addOption(QCommandLineOption(
        QStringLiteral("animals"),
        QStringLiteral("Quantos animais abatidos no dia (de 1 a %1).").arg(schema::DemoPlant::kMaxAnimals),
        QStringLiteral("N")));
    line.addOption(QCommandLineOption(QStringLiteral("seed"), QStringLiteral("A semente dos dados sorteados."),
                                      QStringLiteral("S")));
    line.addOption(QCommandLineOption(QStringLiteral("date"), QStringLiteral("O dia do abate (sem ela: hoje)."),
                                      QStringLiteral("DD/MM/AAAA")));
    // With no value name this is a plain flag, read by its presence.
    line.addOption(QCommandLineOption(QStringLiteral("force"), QStringLiteral("Substitui um banco que já existe.")));
    line.addVerboseOption();
    return line;
}

} // namespace

int runDemoDbCommand(const QByteArrayList &arguments, QTextStream &out, QTextStream &err)
{
    // Built outside the try block because the usage handler prints its help text.
    cli::CommandLine line = commandLine();
    try {
        line.parse(arguments);
        // When the parser has an answer of its own, it is printed and the run ends well before any
        // argument is checked.
        if (const std::optional<QString> answer = line.answer()) {
            out << *answer << Qt::flush;
            return 0;
        }
        const QStringList positional = line.positionalArguments();
        // One positional argument is the path; the message names the second, the first one too
        // many.
        if (positional.size() > 1)
            throw cli::UsageError{QStringLiteral("argumento inesperado: %1").arg(positional.at(1))};
        // Gives an empty string when no path was passed, which the either-or test below relies on.
        QString path = positional.value(0);
        const QString connectionFile = line.value(QStringLiteral("connection-file"));
        const bool force = line.isSet(QStringLiteral("force"));
        schema::DemoPlantOptions options;
        // Today stands unless --date replaces it. The animals and the seed likewise keep the
        // values DemoPlantOptions starts with when their options are absent.
        options.date = QDate::currentDate();
        if (line.isSet(QStringLiteral("animals"))) {
            const QString v = line.value(QStringLiteral("animals"));
            bool ok = false;
            options.animals = v.toInt(&ok);
            // Text that is not a number, or one too large for an int, clears ok; 0 converts well
            // and is stopped by the lower limit.
            if (!ok || options.animals < 1 || options.animals > schema::DemoPlant::kMaxAnimals)
                throw cli::UsageError{QStringLiteral("quantidade de animais inválida: %1 (de 1 a %2)")
                                          .arg(v)
                                          .arg(schema::DemoPlant::kMaxAnimals)};
        }
        if (line.isSet(QStringLiteral("seed"))) {
            const QString v = line.value(QStringLiteral("seed"));
            bool ok = false;
            // Takes the unsigned 64-bit range, so 0 passes here; a larger number or other text
            // clears ok.
            options.seed = v.toULongLong(&ok);
            if (!ok)
                throw cli::UsageError{QStringLiteral("semente inválida: %1").arg(v)};
        }
        if (line.isSet(QStringLiteral("date"))) {
            const QString v = line.value(QStringLiteral("date"));
            // A day that does not exist, such as 31/02/2024, gives an invalid date just as
            // unreadable text does.
            options.date = QDate::fromString(v, locale::FormatSettings::shortDateFormat());
            if (!options.date.isValid())
                throw cli::UsageError{QStringLiteral("data inválida: %1 (use DD/MM/AAAA)").arg(v)};
        }
        // Equal emptiness means both were given or neither was. With a path and no connection file
        // the test compares false with true and lets the run go on.
        if (path.isEmpty() == connectionFile.isEmpty())
            throw cli::UsageError{QStringLiteral("informe o caminho do banco de demonstração ou o arquivo de "
                                                 "conexão (um dos dois)")};

        // A connection file holds the host's connection text: a server's database, or
        // the path of a SQLite file.
        data::Connection connection;
        connection.setHostNames(session::hostNames());
        if (!connectionFile.isEmpty()) {
            QFile file(connectionFile);
            if (!file.open(QIODevice::ReadOnly))
                throw base::Error(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2")
                                      .arg(connectionFile, file.errorString()));
            // Decoded in the system's local encoding, which matters for accented letters in the
            // connection text.
            const session::ConnectionText text(QString::fromLocal8Bit(file.readAll()));
            text.setLogin(connection);
            // The engine is asked for only after setLogin has applied the text to the connection.
            // Returning inside this branch skips the role password check below.
            if (connection.engine() == data::Engine::PostgreSQL) {
                // The server's role is enabled by membership: no role password is needed.
                const schema::DemoPlantSummary summary = schema::createDemoDatabase(connection, options, force);
                out << summary.text(connection.database()) << Qt::endl;
                return 0;
            }
            path = connection.database();
            // The prefix is 7 characters long in any letter case: "SQLite:/tmp/demo.db" becomes
            // "/tmp/demo.db". A path without it is used as it stands.
            if (path.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
                path = path.mid(7);
        }

        const std::optional<QString> password = session::Settings::rolePassword();
        // Reached for SQLite files only. A password that is unset and one that is empty are
        // refused alike, before anything is written.
        if (!password || password->isEmpty())
            throw base::Error(QStringLiteral("A senha do papel do banco de dados não está configurada: defina "
                                             "R08_ROLE_PASSWORD ou RolePassword em %1.")
                                  .arg(session::Settings::settingsFilePath()));
        options.rolePassword = *password;

        const schema::DemoPlantSummary summary = schema::createDemoDatabase(path, options, force);
        out << summary.text(path) << Qt::endl;
        return 0;
    } catch (const cli::UsageError &e) {
        // Usage errors come with the help text and code 2; the other errors below print their
        // message alone and give 1.
        err << "r08 demo-db: " << e.message << Qt::endl << line.helpText() << Qt::flush;
        return 2;
    } catch (const base::Error &e) {
        err << "r08 demo-db: " << e.message() << Qt::endl;
        return 1;
    }
}
