#include "CommandLine.h"
#include "DemoDbCommand.h"
#include "ReportCommand.h"
#include "ServeCommand.h"
#include "host/RuntimeEnvironment.h"
#include "locale/QtTranslations.h"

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
    QGuiApplication::setApplicationDisplayName(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    const locale::QtTranslations qtTranslations;
    QTextStream out(stdout);
    QTextStream err(stderr);

    // The arguments as bytes: each command reads them as UTF-8 and refuses what is not.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const QByteArray command = arguments.isEmpty() ? QByteArray() : arguments.takeFirst();
    if (command == "demo-db")
        return runDemoDbCommand(arguments, out, err);
    if (command == "report")
        return runReport(arguments, out, err);
    if (command == "serve")
        return runServe(arguments, out, err);

    cli::CommandLine line(QStringLiteral("r08"),
                          QStringLiteral("O relatório R08 (Mapeamento de Câmaras de Resfriamento) sem janela.\n"
                                         "Cada comando tem a sua ajuda: r08 COMANDO --help."));
    line.addPositionalArgument(QStringLiteral("comando"),
                               QStringLiteral("demo-db: grava o banco de demonstração de uma planta.\n"
                                              "report: o relatório R08 em PDF, na impressora, em planilha ou CSV.\n"
                                              "serve: o quadro das câmaras para as telas da planta."),
                               QStringLiteral("(demo-db | report | serve) [opções do comando]"));
    std::optional<QString> answer;
    try {
        line.parse(command.isNull() ? QByteArrayList() : QByteArrayList{command});
        answer = line.answer();
    } catch (const cli::UsageError &) {
    }
    // Asked for, the help is the answer; otherwise it explains a mistake.
    if (answer) {
        out << *answer << Qt::flush;
        return 0;
    }
    if (command.isEmpty())
        err << "r08: informe o comando." << Qt::endl;
    else
        err << "r08: comando desconhecido: " << QString::fromUtf8(command) << Qt::endl;
    err << line.helpText() << Qt::flush;
    return 2;
}
