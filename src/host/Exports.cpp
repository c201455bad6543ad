#include "Export.h"
#include "Module.h"

#include "data/Error.h"

#include <QString>
#include <cmath>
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

// Load and unload of the module.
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
    ~Lifetime()
    {
        try {
            g_module.reset();
        } catch (...) {
        }
    }
} g_lifetime;

template<typename Operation>
int guarded(Operation &&operation)
{
    try {
        if (!g_module)
            throw data::Error(QStringLiteral("O módulo R08 não foi carregado: %1")
                                  .arg(QString::fromStdString(g_loadError)));
        operation(*g_module);
        g_lastError.clear();
        return 0;
    } catch (const std::exception &e) {
        g_lastError = e.what();
    } catch (...) {
        g_lastError = "Erro desconhecido no módulo R08.";
    }
    return 1;
}

} // namespace

R08_EXPORT int DBSyncXE(void *, void *, const char *connectionText)
{
    return guarded([connectionText](host::Module &module) {
        if (!connectionText)
            throw data::Error(QStringLiteral("DBSyncXE: texto de conexão não informado."));
        const std::size_t length = strnlen(connectionText, kMaxConnectionText);
        if (length == kMaxConnectionText)
            throw data::Error(QStringLiteral("DBSyncXE: o texto de conexão não termina dentro do limite de 64 KiB "
                                             "(%1 bytes): longo demais ou sem o caractere nulo final.")
                                  .arg(kMaxConnectionText));
        module.DBSyncXE(QByteArray(connectionText, qsizetype(length)));
    });
}

R08_EXPORT int SetEmpresa(double company)
{
    return guarded([company](host::Module &module) {
        if (!std::isfinite(company))
            throw data::Error(QStringLiteral("SetEmpresa: o código da empresa não é um número."));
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
