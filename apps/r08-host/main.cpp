// r08-host: loads libr08.so the way the plant's business application does, hands it a
// connection text and a company, opens the report window and releases the module.
//
//   r08-host (--db PATH | --connection-file FILE) [--company N] [--modeless]
//
// The module brings its own application object, as this host has none. In --modeless
// mode the host keeps serving the module's windows until every one is closed.

#include "host/R08Exports.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

const char kUsage[] = "uso: r08-host (--db CAMINHO | --connection-file ARQUIVO) [--company N] [--modeless]\n";

struct Options
{
    std::string db, connectionFile;
    bool hasCompany = false;
    double company = 0;
    bool modeless = false;
    bool help = false;
};

bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        } else if (a == "--db" && hasValue) {
            o.db = argv[++i];
        } else if (a == "--connection-file" && hasValue) {
            o.connectionFile = argv[++i];
        } else if (a == "--company" && hasValue) {
            const char *text = argv[++i];
            char *end = nullptr;
            o.company = std::strtod(text, &end);
            if (end == text || *end != '\0') {
                std::fprintf(stderr, "r08-host: empresa inválida: %s\n", text);
                return false;
            }
            o.hasCompany = true;
        } else if (a == "--modeless") {
            o.modeless = true;
        } else {
            return false;
        }
    }
    return o.db.empty() != o.connectionFile.empty();
}

std::string moduleDirectory()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.rfind('/'));
    return dir + "/../lib";
}

template<typename F>
F symbol(void *library, const char *name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}

// Serves the module's windows until none is visible any more.
void runUntilWindowsClosed()
{
    QTimer poll;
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

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    std::string connectionText;
    if (!options.db.empty()) {
        connectionText = "SERVER NAME=" + options.db + "\r\nUSER NAME=\r\nPASSWORD=\r\n";
    } else {
        std::ifstream file(options.connectionFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "r08-host: não foi possível ler %s\n", options.connectionFile.c_str());
            return 2;
        }
        connectionText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The product's name, which the module's message boxes carry as their title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));

    const std::string path = moduleDirectory() + "/libr08.so";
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
    if (!dbSync || !setEmpresa || !openReport || !libExit || !ultimoErro) {
        std::fprintf(stderr, "r08-host: %s não é o módulo R08\n", path.c_str());
        dlclose(library);
        return 1;
    }

    int failed = dbSync(nullptr, nullptr, connectionText.c_str());
    if (!failed && options.hasCompany)
        failed = setEmpresa(options.company);
    if (!failed)
        failed = openReport(nullptr, options.modeless ? 0 : 1);
    if (failed)
        std::fprintf(stderr, "r08-host: %s\n", ultimoErro());
    else if (options.modeless)
        runUntilWindowsClosed();

    if (libExit() != 0) {
        std::fprintf(stderr, "r08-host: %s\n", ultimoErro());
        failed = 1;
    }
    dlclose(library);
    return failed ? 1 : 0;
}
