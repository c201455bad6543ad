#include "Export.h"
#include "Module.h"

#include "base/Error.h"

#include <QString>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

// The module's C interface. No exception ever leaves it: each export catches at its
// edge, keeps the text for UltimoErro and returns non-zero.

namespace {

// Connection texts are a few lines; a text without a terminator within this length is
// taken for a bad pointer rather than read on.
constexpr std::size_t kMaxConnectionText = 64 * 1024;

std::unique_ptr<host::Module> g_module;
std::string g_loadError;
std::string g_lastError;

// The module's unload: its objects go while Qt's own still exist.
void unload() noexcept
{
    try {
        g_module.reset();
    } catch (...) {
    }
}

// Load and unload of the module. A host that unloads the module (dlclose) unloads it
// while Qt is whole. A host that ends without unloading it (returning from main,
// exit()) ends it among the process's exit handlers, which run in the reverse order of
// their making: Qt makes many of its own objects (the SQL connection registry, the
// platform's) only once the module works, and their handlers run before this
// object's destructor. So each export that may have made new ones leaves a handler
// of its own, run before those; the first that runs unloads the module.
struct Lifetime
{
    Lifetime()
    {
        try {
            g_module = std::make_unique<host::Module>();
        } catch (const std::exception &e) {
            g_loadError = e.what();
        } catch (...) {
            g_loadError = "Falha desconhecida ao carregar o módulo R08.";
        }
    }
    ~Lifetime() { unload(); }
} g_lifetime;

// A handler past this many would only make the process's exit longer: by then Qt has
// made what the module needs of it.
constexpr int kMaxExitHandlers = 1000;
int g_exitHandlers = 0;

void unloadAtExitFromHere()
{
    if (g_module && g_exitHandlers < kMaxExitHandlers && std::atexit(unload) == 0)
        ++g_exitHandlers;
}

template<typename Operation>
int guarded(Operation &&operation)
{
    try {
        if (!g_module)
            throw base::Error(QStringLiteral("O módulo R08 não foi carregado: %1")
                                  .arg(QString::fromStdString(g_loadError)));
        operation(*g_module);
        g_lastError.clear();
        unloadAtExitFromHere();
        return 0;
    } catch (const std::exception &e) {
        g_lastError = e.what();
    } catch (...) {
        g_lastError = "Erro desconhecido no módulo R08.";
    }
    unloadAtExitFromHere();
    return 1;
}

} // namespace

R08_EXPORT int DBSyncXE(void *, void *, const char *connectionText)
{
    return guarded([connectionText](host::Module &module) {
        if (!connectionText)
            throw base::Error(QStringLiteral("DBSyncXE: texto de conexão não informado."));
        const std::size_t length = strnlen(connectionText, kMaxConnectionText);
        if (length == kMaxConnectionText)
            throw base::Error(QStringLiteral("DBSyncXE: o texto de conexão não termina dentro do limite de 64 KiB "
                                             "(%1 bytes): longo demais ou sem o caractere nulo final.")
                                  .arg(kMaxConnectionText));
        module.DBSyncXE(QByteArray(connectionText, qsizetype(length)));
    });
}

R08_EXPORT int SetEmpresa(double company)
{
    return guarded([company](host::Module &module) {
        if (!std::isfinite(company))
            throw base::Error(QStringLiteral("SetEmpresa: o código da empresa não é um número."));
        module.SetEmpresa(company);
    });
}

R08_EXPORT int Ex_F_RMapeamentoCamaraResfriamentoV6(void *, unsigned char modal)
{
    return guarded([modal](host::Module &module) { module.Ex_F_RMapeamentoCamaraResfriamentoV6(modal != 0); });
}

R08_EXPORT int LibExit(void)
{
    return guarded([](host::Module &module) { module.LibExit(); });
}

R08_EXPORT const char *UltimoErro(void)
{
    return g_lastError.c_str();
}
