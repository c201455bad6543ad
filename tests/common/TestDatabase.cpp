/*
 * Creates a database for one test on the chosen engine and fills it with fixtures. The constructor
 * makes a SQLite file in a temporary directory or a PostgreSQL database, which the destructor
 * drops along with its roles. exec, insert and createReferenceSchema each take a new connection
 * from connection(), so they share the stored data but no session state. adminExec connects to the
 * server's postgres database instead. A failing statement ends the program through qFatal, so a
 * test does not go on with a half-built fixture.
 */
#include "TestDatabase.h"

#include "base/Error.h"
#include "data/Query.h"
#include "schema/demo/ReferenceSchema.h"
#include "session/HostDatabase.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <sqlite3.h>

// Any value other than exactly "postgresql", a misspelt one included, selects SQLite.
data::Engine TestDatabase::engineUnderTest()
{
    return qEnvironmentVariable("R08_TEST_ENGINE") == QLatin1String("postgresql") ? data::Engine::PostgreSQL
                                                                                   : data::Engine::SQLite;
}

QString TestDatabase::valueText(const QVariant &value)
{
    // Must come before the switch: a null QVariant can still carry a type, and would otherwise be
    // formatted as a value of that type.
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Double:
        // Fifteen digits hide the rounding noise of binary doubles: 0.1 + 0.2 gives "0.3", not
        // "0.30000000000000004".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

TestDatabase::TestDatabase() : m_engine(engineUnderTest())
{
    if (m_engine == data::Engine::SQLite) {
        m_database = m_dir.filePath(QStringLiteral("test.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(m_database).constData(), &db);
        // Opening alone writes nothing to disk; setting user_version makes SQLite write the
        // header, so a real database file exists before the first connection.
        sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        // A database of its own on the test server started by the test script.
        static int serial = 0;
        // The process id keeps test programs running at the same time apart, the serial the
        // databases within one: the second in process 4711 is r08_test_4711_2.
        m_pgName = QStringLiteral("r08_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        const QString host = qEnvironmentVariable("R08_PG_HOST", QStringLiteral("127.0.0.1"));
        const QString port = qEnvironmentVariable("R08_PG_PORT", QStringLiteral("5432"));
        m_user = qEnvironmentVariable("R08_PG_USER");
        m_password = qEnvironmentVariable("R08_PG_PASSWORD");
        if (m_user.isEmpty())
            qFatal("R08_TEST_ENGINE=postgresql needs R08_PG_HOST/PORT/USER/PASSWORD (scripts/pg-cluster.sh)");
        m_serverUrl = QStringLiteral("postgresql://%1:%2/").arg(host, port);
        m_database = m_serverUrl + m_pgName;
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
    }
}

TestDatabase::~TestDatabase()
{
    if (m_engine == data::Engine::PostgreSQL) {
        // The database goes before the roles, because PostgreSQL refuses to drop a role that still
        // owns objects or holds privileges in it. FORCE ends sessions that are still connected.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        for (const QString &role : std::as_const(m_logins))
            adminExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
}

QString TestDatabase::connectionText() const
{
    QString text = QStringLiteral("SERVER NAME=%1\r\n").arg(m_database);
    if (m_engine == data::Engine::PostgreSQL)
        text += QStringLiteral("USER NAME=%1\r\nPASSWORD=%2\r\n").arg(m_user, m_password);
    return text;
}

namespace {

QString randomPassword()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    // sizeof counts the terminating zero, so 63 - 1 = 62, and bounded excludes its limit: indexes
    // run from 0 to 61. Letters and digits need no escaping in the quoted SQL literal.
    for (int i = 0; i < 20; ++i)
        password += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return password;
}

} // namespace

TestDatabase::Login TestDatabase::createLogin(const QString &name, bool roleMember)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]*$"));
    // The name goes unquoted into SQL, where PostgreSQL folds it to lower case; allowing capitals
    // would create a role whose name differs from the one returned.
    if (!plain.match(name).hasMatch())
        qFatal("bad login name: %s", qPrintable(name));
    if (m_engine == data::Engine::SQLite)
        return {name, QStringLiteral("senha0") + name};
    // Roles belong to the whole server: the database's name keeps them apart.
    Login login{m_pgName + QLatin1Char('_') + name, randomPassword()};
    adminExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(login.name, login.password));
    // Remembered so that the destructor drops the role; dropping the database does not remove it.
    m_logins << login.name;
    if (roleMember)
        adminExec(QStringLiteral("GRANT voran_user TO %1").arg(login.name));
    return login;
}

void TestDatabase::changePassword(Login &login) const
{
    if (m_engine == data::Engine::SQLite) {
        // Lengthening the password makes it differ from the previous one at every call:
        // "senha0ana", then "senha0ana0".
        login.password += QLatin1Char('0');
        return;
    }
    login.password = randomPassword();
    adminExec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(login.name, login.password));
}

void TestDatabase::adminExec(const QString &statement) const
{
    data::Connection admin;
    // PostgreSQL cannot drop the database a session is connected to, so these statements run from
    // postgres.
    admin.setDatabase(m_serverUrl + QStringLiteral("postgres"));
    admin.setUserName(m_user);
    admin.setPassword(m_password);
    data::Query q(admin);
    q.setSql(statement);
    try {
        q.execute();
    } catch (const base::Error &e) {
        qFatal("test server statement failed: %s\n%s", e.what(), qPrintable(statement));
    }
}

std::unique_ptr<data::Connection> TestDatabase::connection() const
{
    auto c = std::make_unique<data::Connection>();
    c->setHostNames(session::hostNames());
    c->setDatabase(m_database);
    c->setUserName(m_user);
    c->setPassword(m_password);
    c->addOpenHook(session::prepareSession);
    return c;
}

void TestDatabase::exec(const QString &script) const
{
    auto c = connection();
    // A ';' splits only when nothing but white space follows it on its line, so one inside a line
    // stays in its statement. A body with ';' at its own line ends, such as a trigger's, would be
    // cut apart.
    static const QRegularExpression sep(QStringLiteral(";\\s*(\\n|$)"));
    for (const QString &stmt : script.split(sep, Qt::SkipEmptyParts)) {
        if (stmt.trimmed().isEmpty())
            continue;
        data::Query q(*c);
        q.setSql(stmt);
        try {
            q.execute();
        } catch (const base::Error &e) {
            qFatal("fixture statement failed: %s\n%s", e.what(), qPrintable(stmt));
        }
    }
}

void TestDatabase::createReferenceSchema() const
{
    auto c = connection();
    try {
        schema::createReferenceSchema(*c);
        // On PostgreSQL the role is a real one, which the test user joins by
        // creating the schema; only SQLite checks a password.
        if (m_engine == data::Engine::SQLite)
            schema::setRolePassword(*c, QStringLiteral("VORAN_USER"), rolePassword());
    } catch (const base::Error &e) {
        qFatal("reference schema failed: %s", e.what());
    }
}

void TestDatabase::insert(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) const
{
    // Identifiers cannot be bound as parameters and are pasted into the statement, so table and
    // column names are checked first. The dot admits schema-qualified tables.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    QStringList params;
    for (const QString &column : columns) {
        if (!name.match(column).hasMatch())
            qFatal("bad fixture column name: %s", qPrintable(column));
        // Each parameter is named after its column: id_camara gets ":id_camara", which setParam
        // fills below under the plain name.
        params << QLatin1Char(':') + column;
    }
    if (!name.match(table).hasMatch())
        qFatal("bad fixture table name: %s", qPrintable(table));
    auto c = connection();
    data::Query q(*c);
    q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (const QVariantList &row : rows) {
        // One query serves all the rows, so each row must supply every parameter again; the check
        // also keeps row[i] within range.
        if (row.size() != columns.size())
            qFatal("fixture row for %s has %lld values for %lld columns", qPrintable(table),
                   qlonglong(row.size()), qlonglong(columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            q.setParam(columns[i], row[i]);
        try {
            q.execute();
        } catch (const base::Error &e) {
            qFatal("fixture insert into %s failed: %s", qPrintable(table), e.what());
        }
    }
}
