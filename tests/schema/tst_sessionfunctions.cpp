/*
 * Exercises the database objects a session of the module relies on, from the company setting,
 * scratch rows and server clock to the role, the user name and lpad. For each case init builds a
 * new TestDatabase, and the tests open connections on it, two at once where the separation of
 * sessions is the point. Statements go through scalar when one value is wanted back and through
 * run when only the effect counts. Several tests branch on the engine, because SQLite and
 * PostgreSQL enable the role in different ways and report different errors.
 */
#include "TestDatabase.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QtTest>

using namespace data;

namespace {

// Binds the parameters by name and returns the first column of the row the data set stands on
// after opening. Nothing here checks that a row came back, so pass a statement that is expected to
// yield one.
QVariant scalar(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    Query q(c);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    DataSet ds = q.open();
    return ds.value(0);
}

// Also serves SELECT statements that are wanted only for what the called function does; their
// result is not read. A refusal by the database leaves as a base::Error, which
// roleWritesNothingOnTheServer catches around the call.
void run(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    Query q(c);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
}

} // namespace

// The session objects of the reference database, called the way the module's
// session set-up and statements call them. Every connection is its own session.
class tst_SessionFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and, for the data-driven ones, before each data
    // row, so every row starts with its own TestDatabase.
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
    }
    // Qt Test runs this after a failed or skipped case too, so the database object does not
    // outlive its case.
    void cleanup() { m_db.reset(); }

    void eachSessionKeepsItsOwnCompany()
    {
        auto a = m_db->connection();
        auto b = m_db->connection();
        const QString get = QStringLiteral("SELECT voran.pkg_voran.get_empresa AS e FROM dual");
        // Before any set_empresa the getter must give NULL, not some default company.
        QVERIFY(scalar(*a, get).isNull());
        // The company is bound as a double here and as an int for the other session; both must
        // read back as whole numbers, 5 and 3.
        run(*a, QStringLiteral("SELECT voran.pkg_voran.set_empresa(:empresa) FROM dual"), {{"empresa", 5.0}});
        run(*b, QStringLiteral("SELECT voran.pkg_voran.set_empresa(:empresa) FROM dual"), {{"empresa", 3}});
        QCOMPARE(scalar(*a, get), QVariant(qint64(5)));
        QCOMPARE(scalar(*b, get), QVariant(qint64(3)));
        // A new connection is a new session.
        a->close();
        // Nothing reopens the connection explicitly: the next query on a closed connection does.
        // The company 5 must be gone then, while b keeps its 3.
        QVERIFY(scalar(*a, get).isNull());
        QCOMPARE(scalar(*b, get), QVariant(qint64(3)));
    }

    void scratchRowsArePrivateToTheSession()
    {
        auto a = m_db->connection();
        auto b = m_db->connection();
        // Both sessions write under key 1, so only the separation between them keeps 42 and 43
        // apart; in a shared table each list would show both numbers.
        const QString insert = QStringLiteral("SELECT voran.insere_clausula_in(1, :n, NULL, NULL)");
        run(*a, insert, {{"n", 42}});
        run(*b, insert, {{"n", 43}});
        // Gives b rows under two keys, 1 and 3, so the count after its close covers more than the
        // key being listed.
        run(*b, QStringLiteral("SELECT voran.insere_clausula_in(3, NULL, NULL, 'UE')"));
        const QString list = QStringLiteral("SELECT WM_CONCAT(numero) AS l FROM voran.clausula_in WHERE chave = 1");
        QCOMPARE(scalar(*a, list).toString(), QStringLiteral("42"));
        QCOMPARE(scalar(*b, list).toString(), QStringLiteral("43"));
        // Clearing key 1 in one session must leave the row with the same key in the other.
        run(*a, QStringLiteral("SELECT voran.limpa_clausula_in(1)"));
        QCOMPARE(scalar(*b, list).toString(), QStringLiteral("43"));
        b->close();
        QCOMPARE(scalar(*b, QStringLiteral("SELECT count(*) FROM voran.clausula_in")).toInt(), 0);
    }

    void serverClockFollowsTheOffset_data()
    {
        // The offset is in seconds: 7200 is 2 x 3600, and -86400 is 24 x 3600 backwards.
        QTest::addColumn<int>("offset");
        QTest::newRow("in step") << 0;
        QTest::newRow("two hours ahead") << 7200;
        QTest::newRow("a day behind") << -86400;
    }
    void serverClockFollowsTheOffset()
    {
        QFETCH(int, offset);
        auto c = m_db->connection();
        // The offset is a table value, so a plain UPDATE shifts what SYSDATE returns afterwards.
        run(*c, QStringLiteral("UPDATE voran.relogio_servidor SET deslocamento_segundos = :s"), {{"s", offset}});
        // The second of slack on each side allows for a server time cut to whole seconds. With an
        // offset of 7200 the answer must lie between 7199 seconds after this moment and 7201
        // seconds after the later reading. The bounds use the test machine's clock, so a database
        // server on another machine has to agree with it closely.
        const QDateTime before = QDateTime::currentDateTime().addSecs(offset - 1);
        const QDateTime server = scalar(*c, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")).toDateTime();
        const QDateTime after = QDateTime::currentDateTime().addSecs(offset + 1);
        QVERIFY2(server >= before && server <= after, qPrintable(server.toString(Qt::ISODate)));
    }

    // SQLite checks the role's password in set_role; a PostgreSQL server lets the
    // members of the role enable it with SET ROLE and asks for no password.
    void roleIsEnabledOnlyForTheEntitled_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("password");
        QTest::addColumn<bool>("roleMember"); // PostgreSQL: the login is a member of the role
        QTest::addColumn<QString>("error");   // empty: accepted
        if (TestDatabase::engineUnderTest() == Engine::SQLite) {
            // On SQLite roleMember only completes the row; the test body uses it on the PostgreSQL
            // path alone.
            const QVariant right(TestDatabase::rolePassword());
            const QString wrong = QStringLiteral("Senha ausente ou inválida para o papel VORAN_USER");
            QTest::newRow("right") << "VORAN_USER" << right << true << QString();
            // The role name is matched without regard to case, whereas the password is not, as the
            // row with the lower-case password shows.
            QTest::newRow("role in lower case") << "voran_user" << right << true << QString();
            QTest::newRow("wrong") << "VORAN_USER" << QVariant(QStringLiteral("ERRADA")) << true << wrong;
            QTest::newRow("password in lower case")
                << "VORAN_USER" << QVariant(TestDatabase::rolePassword().toLower()) << true << wrong;
            // A missing password must give the same message as a wrong one.
            QTest::newRow("missing") << "VORAN_USER" << QVariant() << true << wrong;
            QTest::newRow("unknown role") << "VORAN_ADMIN" << right << true
                                          << QStringLiteral("Papel de banco de dados inexistente: VORAN_ADMIN");
        } else {
            QTest::newRow("member") << "voran_user" << QVariant() << true << QString();
            QTest::newRow("not a member") << "voran_user" << QVariant() << false
                                          << QStringLiteral("permission denied to set role \"voran_user\"");
            QTest::newRow("unknown role") << "voran_admin" << QVariant() << true
                                          << QStringLiteral("role \"voran_admin\" does not exist");
        }
    }
    void roleIsEnabledOnlyForTheEntitled()
    {
        QFETCH(QString, role);
        QFETCH(QVariant, password);
        QFETCH(bool, roleMember);
        QFETCH(QString, error);
        auto c = m_db->connection();
        Query q(*c);
        if (m_db->engine() == Engine::SQLite) {
            q.setSql(QStringLiteral("SELECT voran.set_role(:papel, :senha) FROM dual"));
            q.setParam(QStringLiteral("papel"), role);
            q.setParam(QStringLiteral("senha"), password);
        } else {
            // The new login is put on the connection before its first statement, so that SET ROLE
            // runs as that login and its membership decides the outcome.
            const TestDatabase::Login login = m_db->createLogin(QStringLiteral("papel"), roleMember);
            c->setUserName(login.name);
            c->setPassword(login.password);
            // PostgreSQL takes no bound parameter in SET ROLE, so the name becomes part of the
            // statement text.
            q.setSql(QStringLiteral("SET ROLE %1").arg(role));
        }
        try {
            q.execute();
            // Reached only when the statement was accepted, which is right only for rows without
            // an expected error.
            QVERIFY2(error.isEmpty(), "accepted");
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            // The expected text need only be part of the message. The emptiness check matters
            // because every string contains the empty one: without it, an unexpected refusal would
            // pass.
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
    }

    // On the server the role reads and keeps its scratch rows in its session: once
    // enabled, it may not write a temporary table, and what it needs (the scratch
    // rows, its session's settings) still works. (Large objects can be taken from it
    // only by a superuser, which the tests' login is not.)
    void roleWritesNothingOnTheServer_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error"); // empty: allowed
        QTest::newRow("temporary table") << "CREATE TEMPORARY TABLE rascunho (n integer)"
                                         << "permission denied to create temporary tables";
        QTest::newRow("scratch rows") << "SELECT voran.insere_clausula_in(1, 2, NULL, 'UE')" << "";
        QTest::newRow("a setting of the session") << "SET statement_timeout = 1000" << "";
    }

    void roleWritesNothingOnTheServer()
    {
        if (m_db->engine() == Engine::SQLite)
            QSKIP("a SQLite file has no server-side rights");
        QFETCH(QString, statement);
        QFETCH(QString, error);
        auto c = m_db->connection();
        const TestDatabase::Login login = m_db->createLogin(QStringLiteral("leitor"));
        c->setUserName(login.name);
        c->setPassword(login.password);
        // Stays outside the try block, so a failure to enable the role is not mistaken for the
        // refusal of the statement under test.
        run(*c, QStringLiteral("SET ROLE voran_user"));
        try {
            // Must use the same connection as SET ROLE, which holds only for its own session.
            run(*c, statement);
            QVERIFY2(error.isEmpty(), "accepted");
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
    }

    void rolePasswordIsNeverStored()
    {
        auto c = m_db->connection();
        Query q(*c);
        if (m_db->engine() != Engine::SQLite) {
            // The server's role has no password at all, and no one logs in as it.
            q.setSql(QStringLiteral("SELECT rolcanlogin::int AS login FROM pg_roles WHERE rolname = 'voran_user'"));
            QCOMPARE(q.open().value(0).toInt(), 0);
            // This is the table the SQLite path below reads the password hash from; on the server
            // the login must find no table of that name in any schema.
            q.setSql(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_name = 'papel_banco'"));
            QCOMPARE(q.open().value(0).toInt(), 0);
            return;
        }
        q.setSql(QStringLiteral("SELECT nome, sal, senha_sha256 FROM voran.papel_banco"));
        DataSet ds = q.open();
        QCOMPARE(ds.recordCount(), 1);
        // Searches every column without regard to case, so a password stored in changed case would
        // be found as well.
        for (int i = 0; i < ds.fieldCount(); ++i)
            QVERIFY(!ds.value(i).toString().contains(TestDatabase::rolePassword(), Qt::CaseInsensitive));
        // A SHA-256 digest has 32 bytes, which makes 64 hexadecimal digits.
        QCOMPARE(ds.value(QStringLiteral("senha_sha256")).toString().size(), 64);
    }

    void nationalFormatsReadDayMonthYear()
    {
        auto c = m_db->connection();
        // Runs on the connection that makes the comparison below, since the formats belong to the
        // session.
        run(*c, QStringLiteral("SELECT voran.set_nls_parameters() FROM dual"));
        // What the session's formats must give: a day/month/year literal compares with a date column.
        m_db->insert(QStringLiteral("voran_pec.lote_abate"), {"id_lote_abate", "id_ordem_compra_gado", "sequencia", "data"},
                     {{1, 1, 7, QDate(2024, 3, 5)}});
        // 7 is the sequencia of the one row inserted, so it comes back only if the literal matched
        // the stored date.
        QCOMPARE(scalar(*c, QStringLiteral("SELECT sequencia FROM voran_pec.lote_abate l WHERE l.data = '2024-03-05'")).toInt(), 7);
    }

    void userIsTheConnectionsUserUpperCased()
    {
        auto c = m_db->connection();
        const QString sql = QStringLiteral("SELECT TRIM(USER) AS u FROM dual");
        const TestDatabase::Login operador = m_db->createLogin(QStringLiteral("operador"));
        c->setUserName(operador.name);
        c->setPassword(operador.password);
        QCOMPARE(scalar(*c, sql).toString(), operador.name.toUpper());
        // Once the module's role is enabled, the user is still the login.
        run(*c, c->dialect().text().enableRoleStatement(), {{"senha", TestDatabase::rolePassword()}});
        QCOMPARE(scalar(*c, sql).toString(), operador.name.toUpper());
        if (m_db->engine() == Engine::SQLite) {
            // A file opened without a user name is the operating-system login's.
            c->setUserName(QString());
            // Where the USER variable is unset or empty there is nothing to compare with, and the
            // check is left out.
            const QString login = qEnvironmentVariable("USER").toUpper();
            if (!login.isEmpty())
                QCOMPARE(scalar(*c, sql).toString(), login);
        }
    }

    void companyPermissionFollowsTheUsersCompanies()
    {
        m_db->insert(QStringLiteral("voran_fis.empresa"), {"codigo_empresa", "razao_social"},
                     {{1, "Frigorífico Um"}, {2, "Frigorífico Dois"}});
        auto c = m_db->connection();
        // Packs three answers into one number: hundreds for company 1, tens for company 2 and
        // units for company 9, which does not exist. So 110 means that 1 and 2 are allowed and 9
        // is not, and 10 means that only 2 is.
        const QString sql = QStringLiteral("SELECT voran.permissao_empresa(1) * 100 + voran.permissao_empresa(2) * 10"
                                           " + voran.permissao_empresa(9) AS p FROM dual");
        // A user without company rows may work with every company that exists.
        QCOMPARE(scalar(*c, sql).toInt(), 110);
        const QString user = scalar(*c, QStringLiteral("SELECT TRIM(USER) AS u FROM dual")).toString();
        // As soon as the user has a row of their own, only the listed companies count. The row for
        // OUTRO shows that another user's entry for company 1 does not help.
        m_db->insert(QStringLiteral("voran.usuario_empresa"), {"usuario", "codigo_empresa"}, {{user, 2}, {"OUTRO", 1}});
        QCOMPARE(scalar(*c, sql).toInt(), 10);
    }

    void lpadPadsAndCuts_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("pads") << "lpad('7', 3, '0')" << QVariant("007");
        QTest::newRow("cuts a longer text") << "lpad('1234', 3, '0')" << QVariant("123");
        // 'ab' lacks three characters to reach 5, so the fill 'xy' is repeated and cut to 'xyx'.
        QTest::newRow("repeats the fill") << "lpad('ab', 5, 'xy')" << QVariant("xyxab");
        QTest::newRow("blank fill by default") << "lpad('ab', 4)" << QVariant("  ab");
        // 'ção' has three characters but five bytes in UTF-8; a length counted in bytes would add
        // no stars at all.
        QTest::newRow("counts characters") << "lpad('ção', 5, '*')" << QVariant("**ção");
        QTest::newRow("no length") << "lpad('ab', 0, '0')" << QVariant("");
        QTest::newRow("null") << "lpad(NULL, 3, '0')" << QVariant();
    }
    void lpadPadsAndCuts()
    {
        QFETCH(QString, call);
        QFETCH(QVariant, expected);
        auto c = m_db->connection();
        const QVariant v = scalar(*c, QStringLiteral("SELECT %1 AS v FROM dual").arg(call));
        // Null is compared on its own because toString gives an empty text for a null value as
        // well, which would make the rows "no length" and "null" look alike.
        QCOMPARE(v.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(v.toString(), expected.toString());
    }

    void lpadSortsChamberNumbers()
    {
        m_db->insert(QStringLiteral("voran_mat.camara"), {"id_camara", "codigo_camara", "numero_camara", "descricao", "tipo_camara"},
                     {{1, 110, 10, "Dez", "C"}, {2, 102, 2, "Dois", "C"}, {3, 101, 1, "Um", "S"}});
        auto c = m_db->connection();
        Query q(*c);
        // Here a numeric column and the bare number 0 are passed instead of quoted texts, and both
        // engines must accept that. ORDER BY 1 sorts the padded text; unpadded, the order would be
        // 1, 10, 2.
        q.setSql(QStringLiteral("SELECT lpad(c.numero_camara,3,0) AS o FROM voran_mat.camara c ORDER BY 1"));
        DataSet ds = q.open();
        QStringList seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.value(0).toString();
        QCOMPARE(seen, (QStringList{"001", "002", "010"}));
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

// Runs under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_SessionFunctions)
#include "tst_sessionfunctions.moc"
