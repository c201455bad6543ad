#pragma once

// The C interface of libr08.so, for hosts that load it with dlopen. Every function
// returns 0 on success and non-zero on failure; UltimoErro then gives the text of the
// failure (UTF-8, for the host's user; empty after a success). All run on the host's
// user-interface thread.
#ifdef __cplusplus
extern "C" {
#endif

// Connects with a connection text of NAME=VALUE lines ("SERVER NAME", "USER NAME",
// "PASSWORD", "DEFAULT COMPANY"), zero-terminated. The first two arguments are unused.
typedef int (*R08_DBSyncXE)(void *, void *, const char *connectionText);
// Makes the company current in the database session.
typedef int (*R08_SetEmpresa)(double company);
// Opens a new report window; modal when the flag is non-zero. The first argument is unused.
typedef int (*R08_Ex_F_RMapeamentoCamaraResfriamentoV6)(void *, unsigned char modal);
// Releases the module's objects; the last call before the module is unloaded.
typedef int (*R08_LibExit)(void);
typedef const char *(*R08_UltimoErro)(void);

#ifdef __cplusplus
}
#endif
