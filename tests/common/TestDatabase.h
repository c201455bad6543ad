#pragma once

#include "data/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A fresh, empty database for one test, on the engine named by R08_TEST_ENGINE
// ("sqlite" when unset). Every database test takes its connection from here so the
// same test runs on every engine. On PostgreSQL it is a database of its own on the
// server of R08_PG_HOST/PORT/USER/PASSWORD (scripts/pg-cluster.sh), dropped at the
// end.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    // The text for Connection::setDatabase ("SERVER NAME" of a connection text).
    QString database() const { return m_database; }
    QString userName() const { return m_user; }
    QString password() const { return m_password; }
    data::Engine engine() const { return m_engine; }
    static data::Engine engineUnderTest(); // R08_TEST_ENGINE's

    // A value read from a data set as text that compares across engines: date-times
    // in ISO form with milliseconds, doubles to 15 digits, blobs in hex, "null".
    static QString valueText(const QVariant &value);

    // A new connection to this database, closed. On SQLite it installs the
    // reference schema's database functions and scratch table each time it opens.
    std::unique_ptr<data::Connection> connection() const;
    // Runs statements separated by ';' at line ends on a connection of its own,
    // for building fixtures.
    void exec(const QString &script) const;

    // Creates the reference schema (the host's tables, views and fixed rows). The
    // role VORAN_USER then accepts rolePassword() on SQLite; on PostgreSQL the test
    // user is a member of the role and enables it with SET ROLE.
    void createReferenceSchema() const;
    static QString rolePassword() { return QStringLiteral("TESTE0SENHA0DO0PAPEL"); }

    // The host's connection text for this database: "SERVER NAME=", and on
    // PostgreSQL "USER NAME=" and "PASSWORD=" of the test user, CR LF after each.
    QString connectionText() const;

    // A database login of its own, for tests of who connects. On PostgreSQL a new
    // login role with a random password, a member of VORAN_USER when roleMember is
    // set (the reference schema must exist then), dropped with the database; on
    // SQLite, which has no logins, the name with a password made up from it.
    struct Login
    {
        QString name, password;
    };
    Login createLogin(const QString &name, bool roleMember = true);
    // Gives the login a new password (PostgreSQL) and returns it in login.
    void changePassword(Login &login) const;

    // Inserts fixture rows, one value per column in the given order:
    //   db.insert("voran_mat.camara", {"id_camara", "codigo_camara", "tipo_camara"},
    //             {{1, 101, "C"}, {2, 102, "S"}});
    // Values are typed as query parameters (QDate a date, QDateTime a date-time,
    // an invalid QVariant null). Names are written schema-qualified as statements
    // write them.
    void insert(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) const;

private:
    void adminExec(const QString &statement) const;

    data::Engine m_engine;
    QTemporaryDir m_dir;
    QString m_database, m_user, m_password;
    QString m_serverUrl, m_pgName; // PostgreSQL only
    QStringList m_logins;          // PostgreSQL roles made by createLogin
};
