#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace session {

// The module's data module: the one connection DBXConnection on which every statement
// of the module runs, the set-up of each new database session on it, and SetEmpresa
// and SaveLog. One instance exists from the module's load to LibExit (Global_Library()).
class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    // Components, owned by this object. The database, user name, password and the
    // "DEFAULT COMPANY" parameter of DBXConnection are set by whoever connects it.
    data::Connection *const SQLconectionThreads; // a second connection, never opened
    data::Connection *const DBXConnection;

    // Makes codigo_empresa the current company of the session, connecting first when
    // the connection is closed (the session set-up then installs "DEFAULT COMPANY",
    // which this company replaces). The parameter itself is left as it is.
    void SetEmpresa(double codigo_empresa);

    // Appends msg to the daily log <folder of the executable>/LogPDV/<Nome>yymmdd.txt
    // ("Notificacoes_" when Nome is empty). A folder that cannot be created makes it
    // return silently; a file that cannot be written throws base::Error.
    static void SaveLog(const QString &msg, const QString &Nome);
    // The same, under baseFolder instead of the executable's folder and at the time now.
    static void SaveLog(const QString &msg, const QString &Nome, const QString &baseFolder,
                        const QDateTime &now);

    // The session set-up, run on every connect of DBXConnection: enable the database
    // role, set the national formats, install the company of "DEFAULT COMPANY" (0 when
    // missing, empty or not a number). Each step runs only if the one before succeeded.
    void DBXConnectionAfterConnect(data::Connection &Sender);
    void FormCreate();

private:
    void setUpSession(data::Connection &Sender);
};

// The module-wide instance, from the module's load to LibExit. Throws base::Error when
// there is none.
TGlobal_Library &Global_Library();
// Set by the module's start-up and cleared before the instance is destroyed; not owned.
void setGlobal_Library(TGlobal_Library *instance);

} // namespace session
