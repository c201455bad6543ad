#pragma once

#include <QByteArray>
#include <QPointer>
#include <memory>

class QApplication;
class QWidget;
class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;
class TF_RMapeamentoCamaraResfriamentoV6;

namespace locale {
class QtTranslations;
}
namespace session {
class TGlobal_Library;
}
namespace mapping {
class MapeamentoDadosParaJSON;
}

namespace host {

// The report module from load to unload: what the exports drive. Constructing it is the
// module's start-up (mapping tables, the application object, Global_Library, the
// single-choice then the multi-select lookup dialog, the short date format; no database
// connection); destroying it is the unload. Qt's own dialogs speak Portuguese from
// start-up to unload, on the module's application object or on the host's.
//
// Every object of the module is owned by one hidden widget that stands for the
// application object; it goes at unload with the report windows still open. The lookup
// dialogs are its children named "F_PesquisaGlobal7" and "F_PesquisaGlobal7Report",
// one each for the whole module, on Global_Library's connection. When the host has no
// QApplication the module brings its own and deletes it at unload.
//
// Each operation throws base::Error with a text for the host's user.
class Module
{
public:
    Module();
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // Sets the connection from a connection text (8-bit, the system's encoding) and
    // connects. A second call reconnects, and the session set-up runs again, only when
    // it changes the server, user or password, or brings a non-empty "DEFAULT COMPANY",
    // or an empty one while the connection has one.
    void DBSyncXE(const QByteArray &connectionText);
    void SetEmpresa(double codigo_empresa);
    // Opens a new report window. Modal: refused with a warning when the server's clock
    // and the local one are more than three hours apart; the window is destroyed when it
    // closes. Non-modal: shown at once, kept until unload.
    void Ex_F_RMapeamentoCamaraResfriamentoV6(bool modal);
    // Destroys the single-choice lookup dialog, the multi-select one and then
    // Global_Library (which closes the connection).
    // Nothing but the unload may follow.
    void LibExit();

    session::TGlobal_Library *globalLibrary() const { return Global_Library; }

private:
    void ensureRunning() const;
    void releaseModuleObjects();

    std::unique_ptr<mapping::MapeamentoDadosParaJSON> m_mapeamentos;
    std::unique_ptr<QApplication> m_ownApplication;
    std::unique_ptr<locale::QtTranslations> m_qtTranslations;
    std::unique_ptr<QWidget> m_application; // hidden owner of every window of the module
    // Owned by m_application.
    session::TGlobal_Library *Global_Library = nullptr;
    TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;
    TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report = nullptr;
    QPointer<TF_RMapeamentoCamaraResfriamentoV6> F_RMapeamentoCamaraResfriamentoV6; // the last one
    bool m_released = false;
};

} // namespace host
