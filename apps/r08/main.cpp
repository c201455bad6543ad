#include "DemoDbCommand.h"
#include "ReportCommand.h"
#include "database/QtTranslations.h"
#include "host/RuntimeEnvironment.h"

#include <QGuiApplication>
#include <QTextStream>

// The command line: one sub-command per job.
int main(int argc, char *argv[])
{
    // The command line never shows a window; the report still needs the system's fonts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    host::provideRuntimeDirectory();
    QGuiApplication app(argc, argv);
    const database::QtTranslations qtTranslations;
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Arguments are read as UTF-8, as the system names its files; other bytes would
    // come out as other characters, and a path as another file's. Refused, not guessed.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QString::fromUtf8(raw).toUtf8() != raw) {
            err << "r08: o argumento " << i << " não é texto UTF-8 válido (nomes de arquivo são lidos em UTF-8): "
                << QString::fromUtf8(raw) << Qt::endl;
            return 2;
        }
    }
    if (command == QLatin1String("demo-db"))
        return runDemoDbCommand(arguments);
    if (command == QLatin1String("report"))
        return runReport(arguments, out, err);

    // Asked for, the usage is the answer; otherwise it explains a mistake.
    const bool help = command == QLatin1String("--help") || command == QLatin1String("-h");
    QTextStream &usage = help ? out : err;
    if (!help && !command.isEmpty())
        err << "r08: comando desconhecido: " << command << Qt::endl;
    usage << demoDbUsage() << Qt::endl << "     " << reportUsage() << Qt::flush;
    return help ? 0 : 2;
}
