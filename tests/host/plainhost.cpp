// A host without Qt of its own, as the plant's business application is: the module
// brings its own application object. Runs one whole cycle and checks every answer.
//
//   plainhost LIBRARY CONNECTION-TEXT
//
// CONNECTION-TEXT holds the NAME=VALUE lines of the database; the host adds
// DEFAULT COMPANY=1.
//
// Exits 0 when every export answered as expected, 1 otherwise (printing what differed).

#include "host/R08Exports.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

int g_failures = 0;

void expect(bool ok, const char *what, const char *detail)
{
    if (!ok) {
        std::fprintf(stderr, "plainhost: %s (%s)\n", what, detail);
        ++g_failures;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("uso: plainhost BIBLIOTECA TEXTO-DE-CONEXAO\n", stderr);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "plainhost: %s\n", dlerror());
        return 1;
    }
    const auto dbSync = reinterpret_cast<R08_DBSyncXE>(dlsym(library, "DBSyncXE"));
    const auto setEmpresa = reinterpret_cast<R08_SetEmpresa>(dlsym(library, "SetEmpresa"));
    const auto report = reinterpret_cast<R08_Ex_F_RMapeamentoCamaraResfriamentoV6>(
        dlsym(library, "Ex_F_RMapeamentoCamaraResfriamentoV6"));
    const auto libExit = reinterpret_cast<R08_LibExit>(dlsym(library, "LibExit"));
    const auto ultimoErro = reinterpret_cast<R08_UltimoErro>(dlsym(library, "UltimoErro"));

    const std::string text = std::string(argv[2]) + "\r\nDEFAULT COMPANY=1\r\n";
    expect(dbSync(nullptr, nullptr, text.c_str()) == 0, "DBSyncXE", ultimoErro());
    expect(setEmpresa(2) == 0, "SetEmpresa", ultimoErro());
    expect(report(nullptr, 0) == 0, "first non-modal request", ultimoErro());
    expect(report(nullptr, 0) == 0, "second non-modal request", ultimoErro());
    expect(libExit() == 0, "LibExit", ultimoErro());
    expect(libExit() != 0 && std::strlen(ultimoErro()) > 0, "second LibExit refused", ultimoErro());
    expect(setEmpresa(1) != 0, "SetEmpresa after LibExit refused", ultimoErro());

    expect(dlclose(library) == 0, "dlclose", dlerror());
    expect(!dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD), "module unloaded", argv[1]);
    return g_failures ? 1 : 0;
}
