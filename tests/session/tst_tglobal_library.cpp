/*
 * Runs TGlobal_Library against a real test database and checks what its connection does on
 * connect: enable the role, set the NLS parameters, install the default company. One TestDatabase
 * serves the whole class, while each test makes its own data module through library(), changes
 * parameters, login or environment, and only then opens the connection. Further tests cover the
 * separation of two sessions, the limits of the role and the messages for a database file that
 * cannot be used. Some cases depend on the engine, because SQLite and the server handle the role's
 * password differently.
 */
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using session::TGlobal_Library;

namespace {

// Asks the database session itself, so the tests see the company that is in force there and not a
// value kept on the client.
double company(data::Connection &c)
{
    data::Query q(c);
    q.add(QStringLiteral("SELECT voran.pkg_voran.get_empresa() AS empresa FROM dual"));
    return q.open().value(QStringLiteral("empresa")).toDouble();
}

} // namespace

class tst_TGlobal_Library : public QObject
{
    Q_OBJECT

private:
    // A data module whose connection points at the test database, closed.
    std::unique_ptr<TGlobal_Library> library() const
    {
        auto lib = std::make_unique<TGlobal_Library>();
        lib->DBXConnection->setDatabase(m_db->database());
        lib->DBXConnection->setUserName(m_db->userName());
        lib->DBXConnection->setPassword(m_db->password());
        return lib;
    }

    // Shared by all tests and data rows, so rows that a test inserts into plant tables must be
    // removed again before the next one counts them. library() needs it to be set.
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
    }
    // Qt Test calls this before each data row too, not just once per test function. That matters
    // because rows below change R08_ROLE_PASSWORD for the whole process.
    void init() { useTestSettings(); }

    void connectionsStartClosed()
    {
        auto lib = library();
        QVERIFY(!lib->DBXConnection->isOpen());
        QVERIFY(!lib->SQLconectionThreads->isOpen());
    }

    void setUpInstallsTheDefaultCompany_data()
    {
        QTest::addColumn<QVariant>("parameter"); // invalid: no parameter
        QTest::addColumn<double>("expected");

        QTest::newRow("missing") << QVariant() << 0.0;
        QTest::newRow("empty") << QVariant(QString()) << 0.0;
        QTest::newRow("3") << QVariant(QStringLiteral("3")) << 3.0;
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 12 ")) << 12.0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("3a")) << 0.0;
        QTest::newRow("not finite") << QVariant(QStringLiteral("inf")) << 0.0;
    }

    void setUpInstallsTheDefaultCompany()
    {
        QFETCH(QVariant, parameter);
        QFETCH(double, expected);
        auto lib = library();
        // An invalid QVariant leaves the parameter unset, which keeps "missing" apart from
        // "empty".
        if (parameter.isValid())
            lib->DBXConnection->setParam(QStringLiteral("DEFAULT COMPANY"), parameter.toString());
        // The spy has to be attached before open(), since the set-up statements run during the
        // connect.
        QSignalSpy statements(lib->DBXConnection, &data::Connection::executed);
        lib->DBXConnection->open();
        // The order is part of the check: the role comes first, and the company is installed last.
        QCOMPARE(setUpSteps(statements), QStringList({"set_role", "set_nls_parameters", "set_empresa"}));
        QCOMPARE(company(*lib->DBXConnection), expected);
    }

    void setEmpresaLastsUntilTheNextConnect()
    {
        auto lib = library();
        lib->DBXConnection->setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("3"));
        lib->SetEmpresa(5); // connects first: the set-up installs 3, then 5 replaces it
        QCOMPARE(company(*lib->DBXConnection), 5.0);
        // SetEmpresa changes the session only. The parameter still holds 3, which is why the
        // reconnect below goes back to 3.
        QCOMPARE(lib->DBXConnection->param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("3"));
        lib->DBXConnection->close();
        lib->DBXConnection->open();
        QCOMPARE(company(*lib->DBXConnection), 3.0);
    }

    // Both sessions use the same key, 4, in the scratch table. If the rows were shared, each list
    // would hold 10, 20 and 21.
    void sessionsKeepTheirOwnState()
    {
        auto one = library();
        auto two = library();
        one->SetEmpresa(1);
        two->SetEmpresa(2);
        session::InsereClausulaIn(*one->DBXConnection, 4, 10);
        session::InsereClausulaIn(*two->DBXConnection, 4, 20);
        session::InsereClausulaIn(*two->DBXConnection, 4, 21);

        const auto numbers = [](data::Connection &c) {
            data::Query q(c);
            // The lists are compared in order, so the query has to sort; without ORDER BY the
            // database may return 21 before 20.
            q.add(QStringLiteral("SELECT numero FROM voran.clausula_in WHERE chave = 4 ORDER BY numero"));
            data::DataSet ds = q.open();
            QList<int> values;
            for (ds.first(); !ds.eof(); ds.next())
                values << ds.value(QStringLiteral("numero")).toInt();
            return values;
        };
        QCOMPARE(numbers(*one->DBXConnection), QList<int>({10}));
        QCOMPARE(numbers(*two->DBXConnection), QList<int>({20, 21}));
        QCOMPARE(company(*one->DBXConnection), 1.0);
        QCOMPARE(company(*two->DBXConnection), 2.0);
    }

    // The engines fail at the role for different reasons, so each has its own rows: SQLite needs
    // the role password from the environment, the server needs a login that is a member of the
    // role.
    void setUpStopsAtAFailingStep_data()
    {
        QTest::addColumn<QByteArray>("password"); // empty: not set
        QTest::addColumn<bool>("roleMember");     // the login may enable the role
        QTest::addColumn<QString>("message");

        if (m_db->engine() == data::Engine::SQLite) {
            QTest::newRow("role password not set") << QByteArray() << true << "R08_ROLE_PASSWORD";
            QTest::newRow("wrong role password") << QByteArray("SENHAERRADA123") << true << "";
        } else {
            // The server enables the role by membership, and asks for no password.
            QTest::newRow("login outside the role") << QByteArray("SENHAERRADA123") << false << "voran_user";
        }
    }

    void setUpStopsAtAFailingStep()
    {
        QFETCH(QByteArray, password);
        QFETCH(bool, roleMember);
        QFETCH(QString, message);
        if (password.isEmpty())
            qunsetenv("R08_ROLE_PASSWORD");
        else
            qputenv("R08_ROLE_PASSWORD", password);

        auto lib = library();
        if (!roleMember) {
            const TestDatabase::Login login = m_db->createLogin(QStringLiteral("sem_papel"), false);
            // Replaces the login that library() had set. This must happen before open() to have an
            // effect.
            lib->DBXConnection->setUserName(login.name);
            lib->DBXConnection->setPassword(login.password);
        }
        QSignalSpy statements(lib->DBXConnection, &data::Connection::executed);
        try {
            lib->DBXConnection->open();
            QFAIL("the set-up did not fail");
        } catch (const base::Error &e) {
            QVERIFY2(e.message().contains(message), e.what());
            // Neither the password that was tried nor the right one may appear in the message. The
            // isEmpty test is needed because every string contains the empty string.
            QVERIFY2(password.isEmpty() || !e.message().contains(QString::fromLatin1(password)), e.what());
            QVERIFY2(!e.message().contains(TestDatabase::rolePassword()), e.what());
        }
        QCOMPARE(setUpSteps(statements), QStringList()); // nothing after the role ran
        QVERIFY(lib->DBXConnection->isOpen()); // partly prepared, as the server leaves it
    }

    // The session's role reads the plant's tables and writes only its own scratch rows.
    void theRoleOnlyReads_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("delete a plant table") << "DELETE FROM voran_pec.destino_abate";
        QTest::newRow("delete the clock") << "DELETE FROM voran.relogio_servidor";
        QTest::newRow("update the clock") << "UPDATE voran.relogio_servidor SET deslocamento_segundos = 60";
        QTest::newRow("insert a company permission")
            << "INSERT INTO voran.usuario_empresa (usuario, codigo_empresa) VALUES ('X', 1)";
        // Even the scratch table takes no UPDATE from the role, although InsereClausulaIn and
        // LimpaClausulaIn may add and remove rows there.
        QTest::newRow("update scratch rows") << "UPDATE voran.clausula_in SET numero = 2 WHERE chave = 1";
        QTest::newRow("create a table") << "CREATE TABLE voran_pec.intrusa (id INTEGER)";
        QTest::newRow("drop a table") << "DROP TABLE voran_pec.destino_abate";
    }

    // Each statement is tried through a session that holds the role and has to throw. The tables
    // are then read through a separate login, so that the counts do not depend on what the role
    // may see.
    void theRoleOnlyReads()
    {
        QFETCH(QString, statement);
        // Gives the DELETE and DROP rows something to destroy: the count of row 901 must still be
        // 1 afterwards.
        m_db->insert(QStringLiteral("voran_pec.destino_abate"),
                     {"id_destino_abate", "sigla", "descricao", "tipo_destino", "ativo"}, {{901, "PRV", "Prova", "P", 1}});
        const auto rows = [this](const QString &sql) {
            auto c = m_db->connection(); // the test's own login, outside the role
            data::Query q(*c);
            q.add(sql);
            return q.open().value(QStringLiteral("n")).toInt();
        };
        auto lib = library();
        lib->DBXConnection->open();
        session::InsereClausulaIn(*lib->DBXConnection, 1, 1); // its scratch rows are its own to write

        data::Query q(*lib->DBXConnection);
        q.add(statement);
        QVERIFY_THROWS_EXCEPTION(base::Error, q.execute());
        QCOMPARE(rows(QStringLiteral("SELECT count(*) AS n FROM voran_pec.destino_abate WHERE id_destino_abate = 901")), 1);
        // One row with an offset of 0 shows that the clock was neither deleted nor moved to 60.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) AS n FROM voran.relogio_servidor WHERE deslocamento_segundos = 0")), 1);
        // No company permissions are expected in the test schema, so a count above 0 would mean
        // that the INSERT got through.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) AS n FROM voran.usuario_empresa")), 0);
        session::LimpaClausulaIn(*lib->DBXConnection, 1);
        // Runs through the test's own login, as the role may not delete here. The next data row
        // inserts 901 again.
        m_db->exec(QStringLiteral("DELETE FROM voran_pec.destino_abate WHERE id_destino_abate = 901"));
    }

    void serverRoleNeedsNoPassword()
    {
        qunsetenv("R08_ROLE_PASSWORD");
        auto lib = library();
        if (m_db->engine() == data::Engine::SQLite) {
            // With SQLite the same missing setting makes the connect fail, so the rest of the test
            // is for the server only.
            QVERIFY_THROWS_EXCEPTION(base::Error, lib->DBXConnection->open());
            return;
        }
        // The password setting is neither needed nor read: the statements run as the role.
        lib->DBXConnection->open();
        data::Query q(*lib->DBXConnection);
        // current_user names the role in force, not the login that connected, so it shows that the
        // role was really enabled.
        q.add(QStringLiteral("SELECT current_user AS papel FROM dual"));
        QCOMPARE(q.open().value(QStringLiteral("papel")).toString(), QStringLiteral("voran_user"));
    }

    // A path that holds no plant database, or a plant database another process has
    // locked, is told for what it is, in Portuguese, with the path.
    void databaseFaultsNameTheCause_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("empty file") << "empty" << "O arquivo %1 está vazio: não é um banco de dados da planta.";
        QTest::newRow("another database")
            << "other" << "O banco de dados %1 não tem as tabelas do sistema: não é um banco de dados da planta.";
        QTest::newRow("folder") << "folder" << "O caminho do banco de dados é uma pasta, não um arquivo de banco de dados: %1";
        QTest::newRow("FIFO") << "fifo" << "O caminho do banco de dados é uma fila (FIFO), não um arquivo de banco de dados: %1";
        QTest::newRow("device") << "device" << "O caminho do banco de dados é um dispositivo, não um arquivo de banco de dados: %1";
        QTest::newRow("missing") << "missing" << "Banco de dados não encontrado: %1";
        QTest::newRow("damaged pages")
            << "damaged" << "Erro no banco de dados %1: o arquivo está danificado (não se lê como banco de dados)";
        QTest::newRow("a table dropped") << "dropped" << "Erro no banco de dados %1: a tabela papel_banco não existe";
        QTest::newRow("locked while running")
            << "locked" << "O banco de dados está bloqueado por outro processo (ainda ocupado após 5 s): %1";
    }

    // Each branch prepares one fault at path, connectTo keeps the message of the failed connect in
    // error, and the last line compares it with the expected text, with the path put in for %1.
    // "missing" has no branch, because nothing has been created at path.
    void databaseFaultsNameTheCause()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        if (m_db->engine() != data::Engine::SQLite)
            QSKIP("faults of a database file");
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("planta.db"));
        QString error;
        // The library is returned even if open() throws. The "locked" branch needs it, since it
        // goes on using the opened connection.
        const auto connectTo = [&](const QString &database) {
            auto lib = std::make_unique<TGlobal_Library>();
            lib->DBXConnection->setDatabase(database);
            try {
                lib->DBXConnection->open();
            } catch (const base::Error &e) {
                error = e.message();
            }
            return lib;
        };
        // The session is opened before the lock is taken, so the error comes from a statement on a
        // working connection and not from the connect. This row uses the shared database itself,
        // so the lock must be released before the test ends.
        if (fault == QLatin1String("locked")) {
            path = m_db->database();
            auto lib = connectTo(path);
            QCOMPARE(error, QString());
            {
                data::Connection locker;
                locker.setDatabase(path);
                locker.executeRaw(QStringLiteral("BEGIN EXCLUSIVE"));
                // Catching the error here lets the COMMIT below run, which frees the database for
                // the check after the block and for later tests.
                try {
                    session::DataHoraServidor(*lib->DBXConnection);
                } catch (const base::Error &e) {
                    error = e.message();
                }
                locker.executeRaw(QStringLiteral("COMMIT"));
            }
            QVERIFY(session::DataHoraServidor(*lib->DBXConnection).isValid()); // free again
        } else {
            if (fault == QLatin1String("empty")) {
                QFile f(path);
                // Opening for writing creates the file, and f closes it at the end of the block
                // with no byte written.
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else if (fault == QLatin1String("other")) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.close();
                data::Connection other;
                other.setDatabase(path);
                // SQLite takes an empty file as a new database, so this statement turns it into a
                // valid one that lacks the plant's tables.
                other.executeRaw(QStringLiteral("CREATE TABLE agenda (nome TEXT)"));
            } else if (fault == QLatin1String("folder")) {
                QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("planta.db")));
            } else if (fault == QLatin1String("fifo")) {
                // A FIFO opened for reading like an ordinary file would block until a writer came,
                // so the connect has to recognise it first or the test would hang.
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else if (fault == QLatin1String("device")) {
                path = QStringLiteral("/dev/null");
            } else if (fault == QLatin1String("damaged") || fault == QLatin1String("dropped")) {
                // The damage is done to a copy, because the other tests still need the shared
                // database. Copying the file this way works for SQLite only, which the skip above
                // ensures.
                QVERIFY(QFile::copy(m_db->database(), path));
                if (fault == QLatin1String("dropped")) {
                    data::Connection plant;
                    plant.setDatabase(path);
                    plant.executeRaw(QStringLiteral("DROP TABLE papel_banco"));
                } else {
                    // The header page stays whole, so the file still opens as a database;
                    // every page after it is noise.
                    QFile f(path);
                    QVERIFY(f.open(QIODevice::ReadWrite));
                    const qint64 page = 4096;
                    // Makes sure that there are pages behind the first one to overwrite. In a file
                    // of 40960 bytes, the write below starts at 4096 and covers the remaining
                    // 36864.
                    QVERIFY(f.size() > 4 * page);
                    QVERIFY(f.seek(page));
                    QVERIFY(f.write(QByteArray(f.size() - page, '\x5a')) == f.size() - page);
                }
            }
            // Taken after the fault is prepared and before the connect. An empty file, for
            // example, must still have 0 bytes afterwards, so the connect may not turn it into a
            // new database.
            const qint64 size = QFileInfo(path).size();
            connectTo(path);
            QCOMPARE(QFileInfo(path).size(), size); // nothing written
        }
        QCOMPARE(error, message.arg(path));
    }
};

QTEST_GUILESS_MAIN(tst_TGlobal_Library)
#include "tst_tglobal_library.moc"
