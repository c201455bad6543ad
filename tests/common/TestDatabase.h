#pragma once

#include "data/Connection.h"

#include <QString>
#include <QTemporaryDir>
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

    // A new connection to this database, closed.
    std::unique_ptr<data::Connection> connection() const;
    // Runs statements separated by ';' at line ends on a connection of its own,
    // for building fixtures.
    void exec(const QString &script) const;

private:
    void adminExec(const QString &statement) const;

    data::Engine m_engine;
    QTemporaryDir m_dir;
    QString m_database, m_user, m_password;
    QString m_serverUrl, m_pgName; // PostgreSQL only
};
