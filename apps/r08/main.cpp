#include "DemoDbCommand.h"

#include <QCoreApplication>
#include <QTextStream>

// The command line: one sub-command per job.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command == QLatin1String("demo-db"))
        return runDemoDbCommand(arguments);

    QTextStream err(stderr);
    if (!command.isEmpty())
        err << "r08: comando desconhecido: " << command << Qt::endl;
    err << "uso: r08 demo-db CAMINHO [--animals N] [--seed S] [--date DD/MM/AAAA] [--force]" << Qt::endl;
    return 2;
}
