#include "Module.h"

#include "RuntimeEnvironment.h"
#include "base/Error.h"
#include "locale/FormatSettings.h"
#include "locale/QtTranslations.h"
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "mapping/MapeamentoDadosParaJSON.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"
#include "session/ConnectionText.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <utility>

namespace host {

namespace {

const QString kDefaultCompany = session::ConnectionText::defaultCompanyKey();

// A QApplication needs argc and argv that outlive it.
int g_argc = 1;
char g_arg0[] = "r08";
char *g_argv[] = {g_arg0, nullptr};

// The server's clock reads in whole seconds; the local one is taken at the same
// resolution so that a difference of exactly three hours counts as within bounds.
bool clocksTooFarApart(const QDateTime &server, const QDateTime &local)
{
    const auto wholeSeconds = [](const QDateTime &dt) {
        return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    };
    const QDateTime s = wholeSeconds(server);
    const QDateTime l = wholeSeconds(local);
    constexpr qint64 limit = 3 * 60 * 60; // 0.125 day
    return s.addSecs(-limit) > l || s.addSecs(limit) < l;
}

} // namespace

Module::Module()
    : m_mapeamentos(std::make_unique<mapping::MapeamentoDadosParaJSON>())
{
    if (!QCoreApplication::instance()) {
        provideRuntimeDirectory();
        m_ownApplication = std::make_unique<QApplication>(g_argc, g_argv);
    }
    else if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw base::Error(QStringLiteral("O módulo R08 precisa de um aplicativo com interface gráfica (QApplication)."));
    m_qtTranslations = std::make_unique<locale::QtTranslations>();

    m_application = std::make_unique<QWidget>();
    m_application->setObjectName(QStringLiteral("r08Application"));

    Global_Library = new session::TGlobal_Library(m_application.get());
    session::setGlobal_Library(Global_Library);

    // The dialogs' statements run on Global_Library's connection, so it exists first.
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(*Global_Library->DBXConnection, m_application.get());
    F_PesquisaGlobal7->setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(*Global_Library->DBXConnection, m_application.get());
    F_PesquisaGlobal7Report->setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    // The short date format is the module's own (locale::FormatSettings): there is
    // nothing of the host's to set.
}

Module::~Module()
{
    if (!m_released)
        releaseModuleObjects();
    m_mapeamentos.reset();
    m_qtTranslations.reset();
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_application.reset();
    } else {
        // The host destroyed its application object first: widgets can no longer be
        // destroyed safely, and the process is ending anyway.
        (void)m_application.release();
    }
    m_ownApplication.reset();
}

void Module::ensureRunning() const
{
    if (m_released)
        throw base::Error(QStringLiteral("O módulo R08 já foi finalizado por LibExit; "
                                         "nenhuma função pode ser chamada depois dela."));
}

void Module::DBSyncXE(const QByteArray &connectionText)
{
    ensureRunning();
    const session::ConnectionText text(QString::fromLocal8Bit(connectionText));
    data::Connection &c = *Global_Library->DBXConnection;

    // A changed server, user or password closes an open connection by itself.
    text.setLogin(c);

    // The company is installed only by the set-up of a new session, so bringing one
    // always starts a new session, even with the value already held.
    const QString company = text.value(kDefaultCompany);
    if (!company.isEmpty()) {
        c.setParam(kDefaultCompany, company);
        c.close();
    } else if (c.param(kDefaultCompany)) {
        c.removeParam(kDefaultCompany);
        c.close();
    }
    c.open();
}

void Module::SetEmpresa(double codigo_empresa)
{
    ensureRunning();
    Global_Library->SetEmpresa(codigo_empresa);
}

void Module::Ex_F_RMapeamentoCamaraResfriamentoV6(bool modal)
{
    ensureRunning();
    auto window = std::make_unique<TF_RMapeamentoCamaraResfriamentoV6>(
        m_application.get(), *Global_Library->DBXConnection, *F_PesquisaGlobal7Report);
    F_RMapeamentoCamaraResfriamentoV6 = window.get();

    const QDateTime server = session::DataHoraServidor(*Global_Library->DBXConnection);
    const QDateTime local = QDateTime::currentDateTime();

    if (!modal) {
        window->show();
        (void)window.release(); // owned by m_application until unload
        return;
    }
    if (clocksTooFarApart(server, local)) {
        QMessageBox::warning(m_application.get(), QStringLiteral("Aviso"),
                             QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    window->exec();
}

void Module::LibExit()
{
    if (m_released)
        throw base::Error(QStringLiteral("LibExit já foi chamada: o módulo R08 já está finalizado."));
    releaseModuleObjects();
}

void Module::releaseModuleObjects()
{
    m_released = true;
    // Report windows left open stay until the unload, but they read through the
    // connection and the lookup dialog that go now: nothing may be started in them.
    for (auto *window : m_application->findChildren<TF_RMapeamentoCamaraResfriamentoV6 *>(Qt::FindDirectChildrenOnly))
        window->setEnabled(false);
    // Each reference is cleared before its object goes, and the dialogs go before the
    // connection they hold.
    delete std::exchange(F_PesquisaGlobal7, nullptr);
    delete std::exchange(F_PesquisaGlobal7Report, nullptr);
    session::setGlobal_Library(nullptr);
    delete std::exchange(Global_Library, nullptr);
}

} // namespace host
