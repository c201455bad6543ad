/*
 * Prepares a database session on each connect of the module's connection and writes a daily text
 * log. The constructor registers an open hook and a connect callback on DBXConnection, so a
 * connect passes through DBXConnectionAfterConnect into setUpSession, which enables the role, sets
 * the formats and installs the company. A database error on the way is replaced by a clearer one
 * when the database turns out not to be the host's. SaveLog is static and needs neither a
 * connection nor an instance. The instance pointer has to be set through setGlobal_Library before
 * Global_Library is called.
 */
#include "TGlobal_Library.h"

#include "ConnectionText.h"
#include "locale/FormatSettings.h"
#include "Settings.h"
#include "base/Error.h"
#include "data/Query.h"
#include "session/HostDatabase.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace session {

namespace {

// Not owned here. While it is null, Global_Library throws instead of creating an instance.
TGlobal_Library *g_instance = nullptr;


// The company that a new session starts with: 0 when the parameter is missing, empty
// or not a number.
double defaultCompany(const data::Connection &connection)
{
    const std::optional<QString> text = connection.param(ConnectionText::defaultCompanyKey());
    if (!text)
        return 0.0;
    bool ok = false;
    const double value = locale::FormatSettings::toDouble(*text, &ok);
    return ok ? value : 0.0;
}

// Missing and empty are treated alike: both end the set-up with a message naming the two places to
// configure, before a statement is run with a blank password.
QString rolePassword()
{
    const std::optional<QString> password = Settings::rolePassword();
    if (!password || password->isEmpty())
        throw base::Error(QStringLiteral("A senha do papel do banco de dados não está configurada: "
                                         "defina a variável de ambiente R08_ROLE_PASSWORD ou a chave "
                                         "RolePassword da seção [r08] do arquivo %1.")
                              .arg(Settings::settingsFilePath()));
    return *password;
}

// The host's names, and the name of its connection text's line that names the
// database, for the messages of a connection whose database was left empty.
data::HostNames connectionHostNames()
{
    data::HostNames names = session::hostNames();
    names.databaseKey = ConnectionText::serverNameKey();
    return names;
}

// The SELECT is run for the effect of the function it calls; its result is not read. Both the
// connect set-up and SetEmpresa go through here.
void installCompany(data::Connection &connection, double company)
{
    data::Query q(connection);
    q.add(QStringLiteral("SELECT voran.pkg_voran.set_empresa(:empresa)"));
    q.setParam(QStringLiteral("empresa"), company);
    q.execute();
}

// The folder of the running executable: the host's, not the module's.
QString executableFolder()
{
    // On Linux /proc/self/exe is a link to the running binary, even when the caller is a library
    // loaded into it: a target of /opt/app/bin/host gives /opt/app/bin.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

} // namespace

TGlobal_Library::TGlobal_Library(QObject *parent)
    : QObject(parent)
    , SQLconectionThreads(new data::Connection(this))
    , DBXConnection(new data::Connection(this))
{
    setObjectName(QStringLiteral("Global_Library"));
    SQLconectionThreads->setObjectName(QStringLiteral("SQLconectionThreads"));
    DBXConnection->setObjectName(QStringLiteral("DBXConnection"));
    SQLconectionThreads->setHostNames(connectionHostNames());
    DBXConnection->setHostNames(connectionHostNames());
    DBXConnection->setWaitLimits(Settings::waitLimits());
    // Whatever the engine keeps per session (functions, scratch rows) is made ready
    // before the session set-up runs.
    DBXConnection->addOpenHook(session::prepareSession);
    // Hook and callback have to be registered before DBXConnection is first opened, or that
    // session would go without its set-up.
    DBXConnection->setAfterConnect([this](data::Connection &sender) { DBXConnectionAfterConnect(sender); });
    FormCreate();
}

TGlobal_Library::~TGlobal_Library() = default;

void TGlobal_Library::FormCreate()
{
    SQLconectionThreads->close();
}

void TGlobal_Library::DBXConnectionAfterConnect(data::Connection &Sender)
{
    try {
        setUpSession(Sender);
    } catch (const base::Error &e) {
        // Errors of another kind go on unchanged; just a database error can come from connecting
        // to the wrong database.
        if (e.kind() != base::Error::Kind::Database)
            throw;
        // The set-up fails on any database that is not the host's, with a text that
        // names a missing object; the user is told what the database is instead.
        const QString cause = session::notAHostDatabase(Sender);
        // An empty cause means there is no better explanation, so the original error is thrown
        // again below.
        if (!cause.isEmpty())
            throw base::Error(cause);
        throw;
    }
}

void TGlobal_Library::setUpSession(data::Connection &Sender)
{
    data::Query q(Sender);
    const QString enableRole = Sender.dialect().text().enableRoleStatement();
    // A dialect with no role statement returns an empty text, and the role step is skipped.
    if (!enableRole.isEmpty()) {
        q.add(enableRole);
        // The password is looked up just when the statement has a parameter for it, so an engine
        // that needs none can connect with the setting absent.
        if (q.paramNames().contains(QLatin1String("SENHA")))
            q.setParam(QStringLiteral("senha"), rolePassword());
        q.execute();
        // The same query object is used again, so the role statement has to go before the next
        // text is added.
        q.clear();
    }

    q.add(QStringLiteral("SELECT voran.set_nls_parameters()"));
    q.execute();

    installCompany(Sender, defaultCompany(Sender));
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    installCompany(*DBXConnection, codigo_empresa);
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    SaveLog(msg, Nome, executableFolder(), QDateTime::currentDateTime());
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome, const QString &baseFolder,
                              const QDateTime &now)
{
    const QString folder = QDir(baseFolder).filePath(QStringLiteral("LogPDV"));
    if (!QDir().mkpath(folder))
        return;

    // With Nome empty, 5 March 2024 gives Notificacoes_240305.txt; a new day therefore starts a
    // new file.
    const QString name = (Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome)
                       + now.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt");
    const QString path = QDir(folder).filePath(name);

    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    // Messages holding INICIO or FIM are written without a time, and FIM adds a blank line to part
    // one run from the next. INICIO is tested first, so a message with both words gets no blank
    // line. Both tests are case-sensitive and match inside longer words.
    if (msg.contains(QLatin1String("INICIO")))
        text = msg + crlf;
    else if (msg.contains(QLatin1String("FIM")))
        text = msg + crlf + crlf;
    else
        text = now.toString(locale::FormatSettings::shortDateFormat() + QStringLiteral(" HH:mm:ss")) + QStringLiteral(" - ") + msg + crlf;

    QFile file(path);
    const auto fail = [&file, &path]() {
        throw base::Error(QStringLiteral("Erro de entrada/saída no arquivo de log %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail();
    // The write is checked in bytes of the local encoding, since an accented letter may take more
    // than one byte and the length of text would not match.
    const QByteArray bytes = text.toLocal8Bit();
    // write may leave the data in Qt's buffer; flush hands it to the system, so that a full disk
    // shows here.
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail();
    file.close();
    // Closing can fail too, so the error state is read once more after it.
    if (file.error() != QFileDevice::NoError)
        fail();
}

TGlobal_Library &Global_Library()
{
    if (!g_instance)
        throw base::Error(QStringLiteral("O módulo de dados (Global_Library) não foi criado."));
    return *g_instance;
}

void setGlobal_Library(TGlobal_Library *instance)
{
    g_instance = instance;
}

} // namespace session
