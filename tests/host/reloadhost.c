/* A host written in C that loads the module, uses it and unloads it several times in
 * one process, as a plugin host that unloads idle modules does. Qt Core stays loaded
 * between the cycles, so anything the module leaves registered there is met again by
 * the next copy. With "outro-endereco" the address range of each unloaded copy is
 * taken before the next load, so the next copy lands elsewhere and nothing left
 * behind can happen to point at valid code again.
 *
 *   reloadhost LIBRARY CONNECTION-TEXT CYCLES (mesmo-endereco | outro-endereco)
 *
 * Exits 0 when every cycle answered as expected and the module was really unloaded
 * after each, 1 otherwise (printing what differed), 2 on a usage error; a crash shows
 * as a signal. */

#define _GNU_SOURCE
#include "host/R08Exports.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

typedef struct
{
    uintptr_t start;
    uintptr_t end;
} Range;

/* The extent of every mapping of the file that holds `address`, read from the
 * process's own map. */
static Range mappedRange(const void *address)
{
    Range range = {0, 0};
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return range;
    FILE *maps = fopen("/proc/self/maps", "r");
    if (!maps)
        return range;
    char line[4096];
    while (fgets(line, sizeof line, maps)) {
        unsigned long start = 0;
        unsigned long end = 0;
        if (sscanf(line, "%lx-%lx", &start, &end) != 2)
            continue;
        const char *path = strchr(line, '/');
        if (!path)
            continue;
        const size_t length = strcspn(path, "\n");
        if (length != strlen(info.dli_fname) || strncmp(path, info.dli_fname, length) != 0)
            continue;
        if (!range.start || start < range.start)
            range.start = start;
        if (end > range.end)
            range.end = end;
    }
    fclose(maps);
    return range;
}

static int cycle(const char *library, const char *connectionText, int n, Range *loadedAt)
{
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "reloadhost: cycle %d: %s\n", n, dlerror());
        return 1;
    }
    R08_DBSyncXE dbSync = (R08_DBSyncXE)dlsym(handle, "DBSyncXE");
    R08_SetEmpresa setEmpresa = (R08_SetEmpresa)dlsym(handle, "SetEmpresa");
    R08_Ex_F_RMapeamentoCamaraResfriamentoV6 report =
        (R08_Ex_F_RMapeamentoCamaraResfriamentoV6)dlsym(handle, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    R08_LibExit libExit = (R08_LibExit)dlsym(handle, "LibExit");
    R08_UltimoErro ultimoErro = (R08_UltimoErro)dlsym(handle, "UltimoErro");
    if (!dbSync || !setEmpresa || !report || !libExit || !ultimoErro) {
        fprintf(stderr, "reloadhost: %s is not the module\n", library);
        return 1;
    }

    const Range range = mappedRange((const void *)dbSync);
    if (loadedAt->start && range.start == loadedAt->start) {
        fprintf(stderr, "reloadhost: cycle %d: the module landed where the last copy was\n", n);
        return 1;
    }
    *loadedAt = range;

    if (dbSync(NULL, NULL, connectionText) != 0) {
        fprintf(stderr, "reloadhost: cycle %d: DBSyncXE: %s\n", n, ultimoErro());
        return 1;
    }
    if (setEmpresa(1) != 0) {
        fprintf(stderr, "reloadhost: cycle %d: SetEmpresa: %s\n", n, ultimoErro());
        return 1;
    }
    if (report(NULL, 0) != 0) {
        fprintf(stderr, "reloadhost: cycle %d: Ex_F_RMapeamentoCamaraResfriamentoV6: %s\n", n, ultimoErro());
        return 1;
    }
    if (libExit() != 0) {
        fprintf(stderr, "reloadhost: cycle %d: LibExit: %s\n", n, ultimoErro());
        return 1;
    }
    if (dlclose(handle) != 0) {
        fprintf(stderr, "reloadhost: cycle %d: dlclose: %s\n", n, dlerror());
        return 1;
    }
    void *still = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (still) {
        fprintf(stderr, "reloadhost: cycle %d: the module stayed loaded after dlclose\n", n);
        dlclose(still);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        fputs("uso: reloadhost BIBLIOTECA TEXTO-DE-CONEXAO CICLOS (mesmo-endereco | outro-endereco)\n", stderr);
        return 2;
    }
    const int cycles = atoi(argv[3]);
    const int elsewhere = strcmp(argv[4], "outro-endereco") == 0;
    if (cycles < 1 || (!elsewhere && strcmp(argv[4], "mesmo-endereco") != 0)) {
        fputs("uso: reloadhost BIBLIOTECA TEXTO-DE-CONEXAO CICLOS (mesmo-endereco | outro-endereco)\n", stderr);
        return 2;
    }

    Range last = {0, 0};
    for (int n = 1; n <= cycles; ++n) {
        Range loadedAt = elsewhere ? last : (Range){0, 0};
        if (cycle(argv[1], argv[2], n, &loadedAt) != 0)
            return 1;
        if (elsewhere) {
            /* Keep the range of the copy just unloaded so the next one cannot reuse it. */
            void *taken = mmap((void *)loadedAt.start, loadedAt.end - loadedAt.start, PROT_NONE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
            if (taken != (void *)loadedAt.start) {
                fprintf(stderr, "reloadhost: cycle %d: could not take the unloaded copy's range\n", n);
                return 1;
            }
        }
        last = loadedAt;
    }
    return 0;
}
