#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What the process writes on its standard error while it lives (the server's
// notices reach it through the client library, below Qt's message handler).
class StderrCapture
{
public:
    StderrCapture()
    {
        QVERIFY(m_file.open());
        fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { text(); }
    QString text()
    {
        if (m_saved >= 0) {
            fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// A loopback port of the test's own. Listening, the system takes every connection
// (the listen queue) while nobody ever reads from it or answers; not listening,
// every connection is refused.
class LoopbackPort
{
public:
    explicit LoopbackPort(bool listening) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 && (!listening || ::listen(m_fd, 8) == 0)
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~LoopbackPort() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

QString scalar(data::Connection &c, const QString &sql)
{
    data::Query q(c);
    q.add(sql);
    return q.open().value(0).toString();
}

} // namespace

// Every wait on the server has an end: a server that stops answering, at the connect
// or in the middle of a session, ends the command with an error that names the server
// and the wait, within the deployment's limits.
class tst_ServerWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("R08_TEST_ENGINE", "postgresql");
        useTestSettings();
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
    }

    void cleanup()
    {
        qunsetenv("R08_CONNECT_TIMEOUT");
        qunsetenv("R08_STATEMENT_TIMEOUT");
    }

    // An address that takes the connection and never says a word.
    void aSilentServerEndsTheConnect()
    {
        LoopbackPort silent(true);
        QVERIFY(silent.port() > 0);
        qputenv("R08_CONNECT_TIMEOUT", "2");
        auto lib = std::make_unique<session::TGlobal_Library>();
        lib->DBXConnection->setDatabase(QStringLiteral("postgresql://127.0.0.1:%1/planta").arg(silent.port()));
        QElapsedTimer clock;
        clock.start();
        QString error;
        try {
            lib->DBXConnection->open();
        } catch (const base::Error &e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("O servidor de banco de dados 127.0.0.1:%1 não respondeu em 2 s ao pedido de conexão.")
                            .arg(silent.port()));
        QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!lib->DBXConnection->isOpen());
    }

    // A server that prefers a standby, the standby silent: the client library goes over
    // the servers twice, and the connect still lands on the primary within the limit.
    void aSilentStandbyKeepsTheConnectWithinTheLimit()
    {
        LoopbackPort silent(true);
        QVERIFY(silent.port() > 0);
        data::Connection c;
        data::WaitLimits limits;
        limits.connectSeconds = 6;
        c.setWaitLimits(limits);
        c.setDatabase(QStringLiteral("postgresql://127.0.0.1:%1,%2/%3?target_session_attrs=prefer-standby")
                          .arg(silent.port())
                          .arg(server(), databaseName()));
        c.setUserName(qEnvironmentVariable("R08_PG_USER"));
        c.setPassword(qEnvironmentVariable("R08_PG_PASSWORD"));
        QElapsedTimer clock;
        clock.start();
        c.open();
        QVERIFY2(clock.elapsed() < (limits.connectSeconds + 3) * 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(scalar(c, QStringLiteral("SELECT CASE WHEN pg_is_in_recovery() THEN 'standby' ELSE 'primary' END")),
                 QStringLiteral("primary"));
    }

    // A connect the server or the network refuses says, in Portuguese, which server
    // and why; never the password, never the client library's own words.
    void connectFailuresNameTheServerAndTheCause_data()
    {
        // {server}: the test server's host:port, {db}: its database, {port}: a refusing port
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password"); // empty: the test login's
        QTest::addColumn<QString>("message");
        QTest::newRow("nobody listening")
            << "postgresql://127.0.0.1:{port}/{db}" << ""
            << "O servidor de banco de dados 127.0.0.1:{port} recusou a conexão: não há servidor ouvindo nesse endereço e porta.";
        QTest::newRow("wrong password")
            << "postgresql://{server}/{db}" << "senha-errada-123"
            << "O servidor de banco de dados {server} recusou o usuário r08test ou a sua senha.";
        QTest::newRow("unknown database") << "postgresql://{server}/banco_que_nao_existe" << ""
                                          << "O banco de dados banco_que_nao_existe não existe no servidor {server}.";
        QTest::newRow("unknown host")
            << "postgresql://servidor-inexistente.invalid:5432/{db}" << ""
            << "O servidor de banco de dados servidor-inexistente.invalid:5432 não foi encontrado: o nome do servidor é "
               "desconhecido.";
        QTest::newRow("primary where a standby is asked")
            << "postgresql://{server}/{db}?target_session_attrs=standby" << ""
            << "Nenhum servidor de banco de dados em {server} é uma réplica em espera (target_session_attrs=standby).";
    }

    void connectFailuresNameTheServerAndTheCause()
    {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(qEnvironmentVariable("R08_PG_USER"), QStringLiteral("r08test"));
        LoopbackPort refusing(false);
        QVERIFY(refusing.port() > 0);
        const QString login = password.isEmpty() ? qEnvironmentVariable("R08_PG_PASSWORD") : password;
        auto lib = std::make_unique<session::TGlobal_Library>();
        const auto filled = [&](QString text) {
            return text.replace(QLatin1String("{server}"), server())
                .replace(QLatin1String("{db}"), databaseName())
                .replace(QLatin1String("{port}"), QString::number(refusing.port()));
        };
        lib->DBXConnection->setDatabase(filled(address));
        lib->DBXConnection->setUserName(qEnvironmentVariable("R08_PG_USER"));
        lib->DBXConnection->setPassword(login);
        QString error;
        try {
            lib->DBXConnection->open();
        } catch (const base::Error &e) {
            error = e.message();
        }
        QCOMPARE(error, filled(message));
        QVERIFY(!error.contains(login));
        QVERIFY(!lib->DBXConnection->isOpen());
    }

    // The session's server process stops (as a machine that hangs): the statement
    // gives up after the limit, or a few seconds after a cancel the server cannot
    // hear; the session counts as lost, and once the server is back the next
    // statement connects again.
    void aStoppedBackendEndsTheStatement_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::newRow("at the limit") << QByteArray("2") << false
                                      << QStringLiteral("O servidor de banco de dados %1 não respondeu em 2 s à instrução.");
        QTest::newRow("cancelled") << QByteArray("60") << true << QStringLiteral("A instrução foi cancelada.");
    }
    void aStoppedBackendEndsTheStatement()
    {
        QFETCH(QByteArray, limit);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        qputenv("R08_STATEMENT_TIMEOUT", limit);
        auto lib = testDataModule(*m_db, QStringLiteral("1"));
        data::Connection &c = *lib->DBXConnection;
        const int pid = scalar(c, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        QVERIFY(pid > 0);
        if (cancel)
            c.setWhileWaiting([&c] { c.cancelRunning(); });
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        QElapsedTimer clock;
        clock.start();
        QString error;
        try {
            session::DataHoraServidor(c);
        } catch (const base::Error &e) {
            error = e.message();
        }
        QCOMPARE(error, message.contains(QLatin1String("%1")) ? message.arg(server()) : message);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!c.isOpen());
        c.setWhileWaiting({});
        resume.dismiss();
        ::kill(pid, SIGCONT);
        QVERIFY(scalar(c, QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
    }

    // A statement the server works on longer than the limit is stopped there; the
    // session goes on.
    void aLongStatementEndsAtTheLimit()
    {
        qputenv("R08_STATEMENT_TIMEOUT", "1");
        auto lib = testDataModule(*m_db, QStringLiteral("1"));
        data::Connection &c = *lib->DBXConnection;
        c.open();
        data::Query q(c);
        q.add(QStringLiteral("SELECT pg_sleep(20)"));
        try {
            q.open();
            QFAIL("the statement ran past the limit");
        } catch (const base::Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("O servidor de banco de dados %1 não respondeu em 1 s à instrução.").arg(server()));
        }
        QVERIFY(c.isOpen());
        QCOMPARE(scalar(c, QStringLiteral("SELECT 7")), QStringLiteral("7"));
    }

    // A database that reads backslashes in literals the old way: connecting and the
    // whole session set-up write nothing on standard error.
    void oldStringRulesWarnOfNothing()
    {
        m_db->exec(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off")
                       .arg(m_db->database().section(QLatin1Char('/'), -1)));
        auto reset = qScopeGuard([this] {
            m_db->exec(QStringLiteral("ALTER DATABASE %1 RESET standard_conforming_strings")
                           .arg(m_db->database().section(QLatin1Char('/'), -1)));
        });
        auto lib = testDataModule(*m_db, QStringLiteral("1"));
        StderrCapture captured;
        lib->DBXConnection->open();
        const QString setting = scalar(*lib->DBXConnection, QStringLiteral("SHOW standard_conforming_strings"));
        session::DataHoraServidor(*lib->DBXConnection);
        QCOMPARE(captured.text(), QString());
        QCOMPARE(setting, QStringLiteral("off"));
    }

private:
    QString databaseName() const { return m_db->database().section(QLatin1Char('/'), -1); }

    QString server() const
    {
        return QStringLiteral("%1:%2").arg(qEnvironmentVariable("R08_PG_HOST"), qEnvironmentVariable("R08_PG_PORT"));
    }

    std::unique_ptr<TestDatabase> m_db;
};

QTEST_GUILESS_MAIN(tst_ServerWaits)
#include "tst_serverwaits.moc"
