#include "DemoDbCommand.h"
#include "ReportCommand.h"

#include <QGuiApplication>
#include <QTextStream>

// The command line: one sub-command per job.
int main(int argc, char *argv[])
{
    // The command line never shows a window; the report still needs the system's fonts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (command == QLatin1String("demo-db"))
        return runDemoDbCommand(arguments);
    if (command == QLatin1String("report"))
        return runReport(arguments, out, err);

    if (!command.isEmpty())
        err << "r08: comando desconhecido: " << command << Qt::endl;
    err << "uso: r08 demo-db (CAMINHO | --connection-file ARQUIVO) [--animals N] [--seed S] [--date DD/MM/AAAA] [--force]"
        << Qt::endl
        << "     " << reportUsage() << Qt::flush;
    return 2;
}
