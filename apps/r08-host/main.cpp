// r08-host: loads libr08.so the way the plant's business application does, hands it a
// connection text and a company, opens the report window and releases the module.
//
//   r08-host (--db PATH | --connection-file FILE) [--company N] [--modeless] [--verbose]
//
// The module brings its own application object, as this host has none. In --modeless
// mode the host keeps serving the module's windows until every one is closed.

#include "CommandLine.h"
#include "host/R08Exports.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Declares the options only. That exactly one of --db and --connection-file is needed, and that
// --company is a number, are rules main checks after parsing.
cli::CommandLine commandLine()
{
    cli::CommandLine line(QStringLiteral("r08-host"),
                          QStringLiteral("Carrega o módulo R08 (libr08.so) como o sistema principal, conecta,\n"
                                         "abre a janela do relatório e libera o módulo.\n"
                                         "Saída: 0 janela fechada, 1 erro do módulo, 2 uso incorreto."));
    line.addOption(QCommandLineOption(QStringLiteral("db"), QStringLiteral("O banco SQLite."),
                                      QStringLiteral("CAMINHO")));
    line.addOption(QCommandLineOption(QStringLiteral("connection-file"),
                                      QStringLiteral("O texto de conexão (SERVER NAME=…, USER NAME=…, PASSWORD=…, "
                                                     "DEFAULT COMPANY=…), em vez de --db."),
                                      QStringLiteral("ARQUIVO")));
    line.addOption(QCommandLineOption(QStringLiteral("company"), QStringLiteral("A empresa passada a SetEmpresa."),
                                      QStringLiteral("N")));
    line.addOption(QCommandLineOption(QStringLiteral("modeless"),
                                      QStringLiteral("Abre a janela sem esperar e a atende até ser fechada.")));
    line.addVerboseOption();
    return line;
}

std::string moduleDirectory()
{
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    exe[n] = '\0';
    std::string dir(exe);
    // The link holds an absolute path, so a slash is always found: "/opt/r08/bin/r08-host" becomes
    // "/opt/r08/bin", and the module's directory is taken relative to that, whatever the working
    // directory.
    dir.erase(dir.rfind('/'));
    return dir + "/" R08_MODULE_DIR;
}

// Gives null when the library lacks the name. F has to match the exported function's real
// signature, since the cast checks nothing.
template<typename F>
F symbol(void *library, const char *name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}

// Serves the module's windows until none is visible any more.
void runUntilWindowsClosed()
{
    QTimer poll;
    // Looks at all top-level windows five times a second and leaves the event loop at the first
    // tick that finds none visible. Hidden windows do not keep the host running.
    QObject::connect(&poll, &QTimer::timeout, &poll, [] {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible())
                return;
        }
        QCoreApplication::quit();
    });
    poll.start(200);
    QCoreApplication::exec();
}

} // namespace

// Reads the command line, loads the module and calls it in a fixed order: connection, company,
// report. Each call is made only if the one before returned 0. Once the entry points are resolved,
// LibExit runs whether or not those calls succeeded, and the library is unloaded last.
int main(int argc, char **argv)
{
    cli::CommandLine line = commandLine();
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    std::string db, connectionFile;
    std::optional<double> company;
    try {
        line.parse(arguments);
        // Asked before the checks below, so "r08-host --help" works without a database.
        if (const std::optional<QString> answer = line.answer()) {
            std::fputs(answer->toUtf8().constData(), stdout);
            return 0;
        }
        if (!line.positionalArguments().isEmpty())
            throw cli::UsageError{QStringLiteral("Argumento inesperado: %1").arg(line.positionalArguments().first())};
        db = line.value(QStringLiteral("db")).toStdString();
        connectionFile = line.value(QStringLiteral("connection-file")).toStdString();
        // Equal means both given or neither. The parser refuses empty values, so an empty string
        // here can only mean the option was left out.
        if (db.empty() == connectionFile.empty())
            throw cli::UsageError{QStringLiteral("Informe o banco com --db ou com --connection-file (um dos dois).")};
        if (line.isSet(QStringLiteral("company"))) {
            const QString text = line.value(QStringLiteral("company"));
            bool ok = false;
            company = text.toDouble(&ok);
            if (!ok || !std::isfinite(*company))
                throw cli::UsageError{QStringLiteral("--company: empresa inválida: '%1'").arg(text)};
        }
    } catch (const cli::UsageError &e) {
        std::fprintf(stderr, "r08-host: %s\n%s", e.message.toUtf8().constData(),
                     line.helpText().toUtf8().constData());
        return 2;
    }
    const bool modeless = line.isSet(QStringLiteral("modeless"));

    std::string connectionText;
    if (!db.empty()) {
        // Same form as a connection file, with user and password left empty: --db /tmp/a.db gives
        // the line "SERVER NAME=/tmp/a.db" followed by the two empty entries.
        connectionText = "SERVER NAME=" + db + "\r\nUSER NAME=\r\nPASSWORD=\r\n";
    } else {
        // Binary mode hands the file's bytes, line ends included, to the module unchanged.
        std::ifstream file(connectionFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "r08-host: não foi possível ler %s\n", connectionFile.c_str());
            return 2;
        }
        connectionText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The product's name, which the module's message boxes carry as their title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));

    const std::string path = moduleDirectory() + "/libr08.so";
    // RTLD_NOW makes a missing dependency fail here, with a message, instead of in the middle of a
    // later call. RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded
    // afterwards.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "r08-host: %s\n", dlerror());
        return 1;
    }
    const auto dbSync = symbol<R08_DBSyncXE>(library, "DBSyncXE");
    const auto setEmpresa = symbol<R08_SetEmpresa>(library, "SetEmpresa");
    const auto openReport = symbol<R08_Ex_F_RMapeamentoCamaraResfriamentoV6>(
        library, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    const auto libExit = symbol<R08_LibExit>(library, "LibExit");
    const auto ultimoErro = symbol<R08_UltimoErro>(library, "UltimoErro");
    // All five are checked before the first call, so a library lacking one is unloaded without
    // having been asked to do anything.
    if (!dbSync || !setEmpresa || !openReport || !libExit || !ultimoErro) {
        std::fprintf(stderr, "r08-host: %s não é o módulo R08\n", path.c_str());
        dlclose(library);
        return 1;
    }

    int failed = dbSync(nullptr, nullptr, connectionText.c_str());
    // Without --company SetEmpresa is not called at all; zero is a value like others and is passed
    // on.
    if (!failed && company)
        failed = setEmpresa(*company);
    if (!failed)
        failed = openReport(nullptr, modeless ? 0 : 1);
    // The error is printed before LibExit runs, because that call reports its own failure through
    // the same function.
    if (failed)
        std::fprintf(stderr, "r08-host: %s\n", ultimoErro());
    else if (modeless)
        runUntilWindowsClosed();

    if (libExit() != 0) {
        std::fprintf(stderr, "r08-host: %s\n", ultimoErro());
        failed = 1;
    }
    // The function pointers above lead into the library, so nothing may be called through them
    // after this.
    dlclose(library);
    // Any failure code of the module becomes 1, which keeps 2 for wrong usage.
    return failed ? 1 : 0;
}
