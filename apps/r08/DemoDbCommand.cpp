#include "DemoDbCommand.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "database/ConnectionText.h"
#include "database/FormatSettings.h"
#include "database/Settings.h"
#include "schema/DemoDatabase.h"
#include "schema/ReferenceSchema.h"

#include <QDate>
#include <QFile>
#include <QTextStream>

namespace {

// A malformed command line: reported with the usage, exit code 2.
struct UsageError
{
    QString message;
};

QString valueOf(const QStringList &arguments, int &i)
{
    if (i + 1 >= arguments.size())
        throw UsageError{QStringLiteral("falta o valor de %1").arg(arguments[i])};
    return arguments[++i];
}

} // namespace

QString demoDbUsage()
{
    return QStringLiteral("uso: r08 demo-db (CAMINHO | --connection-file ARQUIVO) [--animals N] [--seed S] "
                          "[--date DD/MM/AAAA] [--force]");
}

int runDemoDbCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        QString path, connectionFile;
        bool force = false;
        schema::DemoPlantOptions options;
        options.date = QDate::currentDate();
        for (int i = 0; i < arguments.size(); ++i) {
            const QString &a = arguments[i];
            bool ok = true;
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                out << demoDbUsage() << Qt::endl;
                return 0;
            } else if (a == QLatin1String("--force")) {
                force = true;
            } else if (a == QLatin1String("--animals")) {
                const QString v = valueOf(arguments, i);
                options.animals = v.toInt(&ok);
                if (!ok || options.animals < 1 || options.animals > schema::DemoPlant::kMaxAnimals)
                    throw UsageError{QStringLiteral("quantidade de animais inválida: %1 (de 1 a %2)")
                                         .arg(v)
                                         .arg(schema::DemoPlant::kMaxAnimals)};
            } else if (a == QLatin1String("--seed")) {
                const QString v = valueOf(arguments, i);
                options.seed = v.toULongLong(&ok);
                if (!ok)
                    throw UsageError{QStringLiteral("semente inválida: %1").arg(v)};
            } else if (a == QLatin1String("--date")) {
                const QString v = valueOf(arguments, i);
                options.date = QDate::fromString(v, database::FormatSettings::shortDateFormat());
                if (!options.date.isValid())
                    throw UsageError{QStringLiteral("data inválida: %1 (use DD/MM/AAAA)").arg(v)};
            } else if (a == QLatin1String("--connection-file")) {
                connectionFile = valueOf(arguments, i);
            } else if (a.startsWith(QLatin1String("--")) || !path.isEmpty()) {
                throw UsageError{QStringLiteral("argumento inesperado: %1").arg(a)};
            } else {
                path = a;
            }
        }
        if (path.isEmpty() == connectionFile.isEmpty())
            throw UsageError{QStringLiteral("informe o caminho do banco de demonstração ou o arquivo de conexão "
                                            "(um dos dois)")};

        // A connection file holds the host's connection text: a server's database, or
        // the path of a SQLite file.
        data::Connection connection;
        connection.setHostNames(schema::hostNames());
        if (!connectionFile.isEmpty()) {
            QFile file(connectionFile);
            if (!file.open(QIODevice::ReadOnly))
                throw data::Error(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2")
                                      .arg(connectionFile, file.errorString()));
            const database::ConnectionText text(QString::fromLocal8Bit(file.readAll()));
            text.setLogin(connection);
            if (connection.engine() == data::Engine::PostgreSQL) {
                // The server's role is enabled by membership: no role password is needed.
                const schema::DemoPlantSummary summary = schema::createDemoDatabase(connection, options, force);
                out << summary.text(connection.database()) << Qt::endl;
                return 0;
            }
            path = connection.database();
            if (path.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
                path = path.mid(7);
        }

        const std::optional<QString> password = database::Settings::rolePassword();
        if (!password || password->isEmpty())
            throw data::Error(QStringLiteral("A senha do papel do banco de dados não está configurada: defina "
                                             "R08_ROLE_PASSWORD ou RolePassword em %1.")
                                  .arg(database::Settings::settingsFilePath()));
        options.rolePassword = *password;

        const schema::DemoPlantSummary summary = schema::createDemoDatabase(path, options, force);
        out << summary.text(path) << Qt::endl;
        return 0;
    } catch (const UsageError &e) {
        err << "r08 demo-db: " << e.message << Qt::endl << demoDbUsage() << Qt::endl;
        return 2;
    } catch (const data::Error &e) {
        err << "r08 demo-db: " << e.message() << Qt::endl;
        return 1;
    }
}
