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
// same test runs on every engine.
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

    // A new connection to this database, closed. On SQLite it installs the
    // reference schema's database functions and scratch table each time it opens.
    std::unique_ptr<data::Connection> connection() const;
    // Runs statements separated by ';' at line ends on a connection of its own,
    // for building fixtures.
    void exec(const QString &script) const;

    // Creates the reference schema (the host's tables, views and fixed rows) and
    // enables the role VORAN_USER with rolePassword().
    void createReferenceSchema() const;
    static QString rolePassword() { return QStringLiteral("TESTE0SENHA0DO0PAPEL"); }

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
};
