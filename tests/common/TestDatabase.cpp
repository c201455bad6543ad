#include "TestDatabase.h"

#include "data/Error.h"
#include "data/Query.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <sqlite3.h>

TestDatabase::TestDatabase()
    : m_engine(qEnvironmentVariable("R08_TEST_ENGINE") == QLatin1String("postgresql")
                   ? data::Engine::PostgreSQL
                   : data::Engine::SQLite)
{
    if (m_engine == data::Engine::SQLite) {
        m_database = m_dir.filePath(QStringLiteral("test.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(m_database).constData(), &db);
        sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        qFatal("PostgreSQL test databases are not set up yet");
    }
}

TestDatabase::~TestDatabase() = default;

std::unique_ptr<data::Connection> TestDatabase::connection() const
{
    auto c = std::make_unique<data::Connection>();
    c->setDatabase(m_database);
    c->setUserName(m_user);
    c->setPassword(m_password);
    return c;
}

void TestDatabase::exec(const QString &script) const
{
    auto c = connection();
    static const QRegularExpression sep(QStringLiteral(";\\s*(\\n|$)"));
    for (const QString &stmt : script.split(sep, Qt::SkipEmptyParts)) {
        if (stmt.trimmed().isEmpty())
            continue;
        data::Query q(*c);
        q.setSql(stmt);
        try {
            q.execute();
        } catch (const data::Error &e) {
            qFatal("fixture statement failed: %s\n%s", e.what(), qPrintable(stmt));
        }
    }
}
