/* A host written in C that leaves the module in each of the ways a host may end: it
 * returns from main without LibExit, calls LibExit twice, unloads the module without
 * LibExit, or ends with a report window open. The process must end cleanly each way.
 *
 *   exithost LIBRARY CONNECTION-TEXT (sem-libexit | libexit-duas-vezes |
 *                                     dlclose-sem-libexit | janela-aberta)
 *
 * Exits 0 when the module answered as expected up to the end, 1 when an export failed
 * (printing its error), 2 on a usage error; a crash on the way out shows as a signal. */

#include "host/R08Exports.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc != 4) {
        fputs("uso: exithost BIBLIOTECA TEXTO-DE-CONEXAO MODO\n", stderr);
        return 2;
    }
    const char *mode = argv[3];
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "exithost: %s\n", dlerror());
        return 1;
    }
    R08_DBSyncXE dbSync = (R08_DBSyncXE)dlsym(library, "DBSyncXE");
    R08_Ex_F_RMapeamentoCamaraResfriamentoV6 report =
        (R08_Ex_F_RMapeamentoCamaraResfriamentoV6)dlsym(library, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    R08_LibExit libExit = (R08_LibExit)dlsym(library, "LibExit");
    R08_UltimoErro ultimoErro = (R08_UltimoErro)dlsym(library, "UltimoErro");
    if (!dbSync || !report || !libExit || !ultimoErro) {
        fprintf(stderr, "exithost: %s is not the module\n", argv[1]);
        return 1;
    }

    if (dbSync(NULL, NULL, argv[2]) != 0) {
        fprintf(stderr, "exithost: DBSyncXE: %s\n", ultimoErro());
        return 1;
    }
    if (strcmp(mode, "sem-libexit") == 0)
        return 0;
    if (strcmp(mode, "libexit-duas-vezes") == 0) {
        if (libExit() != 0) {
            fprintf(stderr, "exithost: LibExit: %s\n", ultimoErro());
            return 1;
        }
        if (libExit() == 0) {
            fputs("exithost: the second LibExit was not refused\n", stderr);
            return 1;
        }
        return 0;
    }
    if (strcmp(mode, "dlclose-sem-libexit") == 0)
        return dlclose(library) == 0 ? 0 : 1;
    if (strcmp(mode, "janela-aberta") == 0) {
        if (report(NULL, 0) != 0) {
            fprintf(stderr, "exithost: Ex_F_RMapeamentoCamaraResfriamentoV6: %s\n", ultimoErro());
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "exithost: unknown mode %s\n", mode);
    return 2;
}
