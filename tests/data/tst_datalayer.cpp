#include "TestDatabase.h"
#include "VerifySql.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "session/HostDatabase.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <utility>

using namespace data;

class tst_DataLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        if (m_db->engine() == Engine::PostgreSQL)
            m_db->exec(QStringLiteral("CREATE SCHEMA voran_pec"));
        m_db->exec(QStringLiteral(
            "CREATE TABLE voran_pec.t (id INTEGER, price NUMERIC(10,2), qty NUMERIC(8), day DATE, stamp TIMESTAMP, name VARCHAR(20));\n"
            "INSERT INTO voran_pec.t VALUES (1, 10.5, 3, '2024-02-29', '2024-02-29 13:45:10', 'Ana');\n"
            "INSERT INTO voran_pec.t VALUES (2, 7.25, 1, '2024-03-01', NULL, 'Bia');\n"
            "INSERT INTO voran_pec.t VALUES (3, NULL, 2, '2024-03-01', '2024-03-01 08:00:00', 'Caio');\n"));
        m_conn = m_db->connection();
    }
    void cleanup()
    {
        m_conn.reset();
        m_db.reset();
    }

    void columnTypesFollowTheMappingRules()
    {
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT id, price, qty, day, stamp, name, count(*) OVER () AS total,"));
        q.add(QStringLiteral("       COALESCE(stamp, day) AS either FROM voran_pec.t ORDER BY id"));
        DataSet ds = q.open();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.fieldByName(QStringLiteral("ID")).type, FieldType::Integer);
        QCOMPARE(ds.fieldByName(QStringLiteral("price")).type, FieldType::Double);
        QCOMPARE(ds.fieldByName(QStringLiteral("qty")).type, FieldType::Integer);
        QCOMPARE(ds.fieldByName(QStringLiteral("day")).type, FieldType::DateTime);
        QCOMPARE(ds.fieldByName(QStringLiteral("stamp")).type, FieldType::DateTime);
        QCOMPARE(ds.fieldByName(QStringLiteral("name")).type, FieldType::Text);
        QCOMPARE(ds.fieldByName(QStringLiteral("total")).type, FieldType::Integer);
        QCOMPARE(ds.fieldByName(QStringLiteral("either")).type, FieldType::DateTime);
        QCOMPARE(ds.value(QStringLiteral("Stamp")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)));
        QCOMPARE(ds.value(QStringLiteral("day")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        QCOMPARE(ds.value(QStringLiteral("price")).toDouble(), 10.5);
        ds.next();
        QVERIFY(ds.value(QStringLiteral("stamp")).isNull());
    }

    void declaredTypesDecideOverValues()
    {
        m_db->exec(QStringLiteral("CREATE TABLE d (amount NUMERIC(10,2), code VARCHAR(10));\n"
                                  "INSERT INTO d VALUES (10, '2024-01-01');\n"));
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT amount, code FROM d"));
        DataSet ds = q.open();
        QCOMPARE(ds.field(0).type, FieldType::Double);
        QCOMPARE(ds.field(1).type, FieldType::Text);
        QCOMPARE(ds.value(1).toString(), QStringLiteral("2024-01-01"));
    }

    void namedParametersAreCaseInsensitiveAndShared()
    {
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT name FROM voran_pec.t WHERE (id = :ID OR id = :id + 1) AND day >= :Dia"));
        q.add(QStringLiteral("  AND ':id' <> 'x' -- :notAParam"));
        QCOMPARE(q.paramNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("DIA")}));
        q.setParam(QStringLiteral("id"), 1);
        q.setParam(QStringLiteral("DIA"), QDate(2024, 2, 1));
        DataSet ds = q.open();
        QCOMPARE(ds.recordCount(), 2);
        q.setParam(QStringLiteral("Id"), 2.0);
        QCOMPARE(q.open().recordCount(), 2);
        q.setParam(QStringLiteral("id"), 1);
        q.setParam(QStringLiteral("dia"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        QCOMPARE(q.open().recordCount(), 1);
    }

    void nullAndTextParameters()
    {
        Query q(*m_conn);
        q.setSql(QStringLiteral("SELECT count(*) AS n FROM voran_pec.t WHERE (:s IS NULL OR name = :s)"));
        q.setParam(QStringLiteral("s"), QVariant());
        QCOMPARE(q.open().value(QStringLiteral("n")).toInt(), 3);
        q.setParam(QStringLiteral("s"), QStringLiteral("Bia"));
        QCOMPARE(q.open().value(QStringLiteral("n")).toInt(), 1);

        // A null without a type goes into columns of any type.
        Query update(*m_conn);
        update.setSql(QStringLiteral("UPDATE voran_pec.t SET stamp = :v, qty = :v, name = :v WHERE id = :id"));
        update.setParam(QStringLiteral("v"), QVariant());
        update.setParam(QStringLiteral("id"), 1);
        QCOMPARE(update.execute(), 1);
        q.setParam(QStringLiteral("s"), QVariant());
        q.setSql(QStringLiteral("SELECT count(*) AS n FROM voran_pec.t WHERE stamp IS NULL AND qty IS NULL AND name IS NULL"));
        QCOMPARE(q.open().value(QStringLiteral("n")).toInt(), 1);
    }

    void commentsMayHoldApostrophes()
    {
        // A lone apostrophe in a comment must not swallow the parameters after it.
        Query q(*m_conn);
        q.add(QStringLiteral("-- the name's row"));
        q.add(QStringLiteral("SELECT name FROM voran_pec.t WHERE id = :id /* it's */ AND name <> :outro"));
        q.setParam(QStringLiteral("id"), 2);
        q.setParam(QStringLiteral("outro"), QStringLiteral("x"));
        QCOMPARE(q.open().value(0).toString(), QStringLiteral("Bia"));
        q.setParam(QStringLiteral("id"), 3);
        QCOMPARE(q.open().value(0).toString(), QStringLiteral("Caio"));
    }

    void executeReportsRowsAndDatabaseErrors()
    {
        Query q(*m_conn);
        q.setSql(QStringLiteral("UPDATE voran_pec.t SET qty = qty + 1 WHERE day = :d"));
        q.setParam(QStringLiteral("d"), QDate(2024, 3, 1));
        QCOMPARE(q.execute(), 2);
        Query bad(*m_conn);
        bad.setSql(QStringLiteral("SELECT x FROM nowhere"));
        try {
            bad.open();
            QFAIL("no error");
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            QVERIFY2(e.message().contains(QLatin1String("nowhere")), qPrintable(e.message()));
        }
    }

    // A name finds its field whatever its letter case, and a name asked before still
    // answers right after the field is renamed or the fields are set anew.
    void fieldsAreFoundByNameWhateverTheCase()
    {
        DataSet ds;
        FieldDef a, b;
        a.name = QStringLiteral("id_camara");
        b.name = QStringLiteral("NOME");
        ds.setFields({a, b});
        ds.setRows({{1, QStringLiteral("Ana")}});
        ds.finishLoad();
        QCOMPARE(ds.fieldIndex(QStringLiteral("ID_CAMARA")), 0);
        QCOMPARE(ds.fieldIndex(QStringLiteral("ID_CAMARA")), 0);
        QCOMPARE(ds.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana"));

        ds.field(0).name = QStringLiteral("codigo");
        QCOMPARE(ds.fieldIndex(QStringLiteral("ID_CAMARA")), -1);
        QCOMPARE(ds.fieldIndex(QStringLiteral("Codigo")), 0);

        ds.setFields({b, a});
        QCOMPARE(ds.fieldIndex(QStringLiteral("ID_CAMARA")), 1);
        QCOMPARE(ds.fieldIndex(QStringLiteral("nome")), 0);
    }

    void navigationFilterBookmarksAndLocalEdits()
    {
        Query q(*m_conn);
        q.setSql(QStringLiteral("SELECT id, day, name FROM voran_pec.t ORDER BY id"));
        DataSet ds(&q);
        ds.open();
        QStringList seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.value(QStringLiteral("NAME")).toString();
        QCOMPARE(seen, (QStringList{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio")}));

        ds.setFilter(QStringLiteral("ID = 2"));
        QCOMPARE(ds.recordCount(), 3); // not on until switched on
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("name")).toString(), QStringLiteral("Bia"));
        ds.setFiltered(false);
        ds.setFilter(QStringLiteral("id = 3"));
        ds.setFiltered(true);
        QCOMPARE(ds.value(QStringLiteral("name")).toString(), QStringLiteral("Caio"));
        ds.setFilter(QStringLiteral("ID = 99"));
        QVERIFY(ds.eof());
        QCOMPARE(ds.recordCount(), 0);
        ds.setFilter(QStringLiteral("NAME = 'Ana'"));
        QCOMPARE(ds.recordCount(), 1);
        ds.setFiltered(false);

        ds.first();
        ds.next();
        const auto mark = ds.bookmark();
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("name"), QStringLiteral("Ana Maria"));
        ds.post();
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.value(QStringLiteral("id")).toInt(), 2);
        ds.first();
        QCOMPARE(ds.value(QStringLiteral("name")).toString(), QStringLiteral("Ana Maria"));

        // reopening runs the query again with its current parameters; the filter stays
        ds.setFilter(QStringLiteral("ID = 1"));
        ds.setFiltered(true);
        ds.close();
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("name")).toString(), QStringLiteral("Ana"));

        QVERIFY_THROWS_EXCEPTION(base::Error, ds.value(QStringLiteral("missing")));
        QVERIFY_THROWS_EXCEPTION(base::Error, ds.setFilter(QStringLiteral("missing = 1")));
    }

    // Switching the filter between values reads rows kept from earlier switches:
    // what an edit or a new row changed must show at the next switch, in row order.
    void filterFollowsEditsAndNewRows()
    {
        DataSet ds;
        ds.setFields({FieldDef{QStringLiteral("ID_CAMARA")}, FieldDef{QStringLiteral("N")}});
        ds.setRows({{qint64(2), 0}, {2.0, 1}, {QStringLiteral("2"), 2}, {QVariant(), 3}, {qint64(3), 4}});
        ds.finishLoad();
        const auto visible = [&ds] {
            QList<int> n;
            for (ds.first(); !ds.eof(); ds.next())
                n << ds.value(1).toInt();
            return n;
        };
        const auto show = [&ds](const QString &filter) {
            ds.setFiltered(false);
            ds.setFilter(filter);
            ds.setFiltered(true);
        };
        show(QStringLiteral("ID_CAMARA = 2"));
        QCOMPARE(visible(), (QList<int>{0, 1, 2}));
        show(QStringLiteral("ID_CAMARA = 3"));
        QCOMPARE(visible(), (QList<int>{4}));

        // an edit posted while the filter is off
        ds.setFiltered(false);
        ds.moveTo(1);
        ds.setValue(QStringLiteral("ID_CAMARA"), qint64(3));
        ds.post();
        show(QStringLiteral("ID_CAMARA = 3"));
        QCOMPARE(visible(), (QList<int>{1, 4}));
        // and while it is on: the row leaves the filter
        ds.first();
        ds.setValue(QStringLiteral("ID_CAMARA"), qint64(7));
        ds.post();
        QCOMPARE(visible(), (QList<int>{4}));
        show(QStringLiteral("ID_CAMARA = 2"));
        QCOMPARE(visible(), (QList<int>{0, 2}));

        ds.appendRow({qint64(2), 5});
        show(QStringLiteral("ID_CAMARA = 2"));
        QCOMPARE(visible(), (QList<int>{0, 2, 5}));
        show(QStringLiteral("ID_CAMARA = '2'")); // the same rows by their text
        QCOMPARE(visible(), (QList<int>{0, 2, 5}));
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 6);
    }

    void badDatabasePathsNameThePathAndCreateNothing()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("absent.db"));
        const QString notDb = dir.filePath(QStringLiteral("notes.txt"));
        QFile f(notDb);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, just some text long enough to be read as a header");
        f.close();

        for (const QString &path : {missing, notDb}) {
            Connection c;
            c.setDatabase(path);
            try {
                c.open();
                QFAIL("opened");
            } catch (const base::Error &e) {
                QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            }
            QVERIFY(!c.isOpen());
        }
        QVERIFY(!QFile::exists(missing));
    }

    // The message names what is wrong and with what, and never shows a password.
    void openingErrorsSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Endereço de banco de dados inválido: ");
        const QString empty = QStringLiteral("Banco de dados não informado: o nome do servidor (SERVER NAME) está vazio.");
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("blanks") << "  \t" << empty;
        QTest::newRow("no server") << "postgresql:///plant" << invalid + "postgresql:///plant (falta o nome do servidor)";
        QTest::newRow("no database") << "postgres://dbserver:5432"
                                     << invalid + "postgres://dbserver:5432 (falta o nome do banco de dados depois do servidor)";
        QTest::newRow("port not a number")
            << "postgresql://dbserver:porta/plant"
            << invalid + "postgresql://dbserver:porta/plant (não é um endereço válido (postgresql://servidor[:porta]/banco))";
        QTest::newRow("second server without a name")
            << "postgresql://primario:5432,:5433/plant" << invalid + "postgresql://primario:5432,:5433/plant (falta o nome do servidor)";
        QTest::newRow("unknown parameter") << "postgresql://primario/plant?sslmode=disable"
                                           << invalid + "postgresql://primario/plant?sslmode=disable (parâmetro desconhecido: sslmode)";
        QTest::newRow("unknown kind of server")
            << "postgresql://primario,replica/plant?target_session_attrs=replica"
            << invalid + "postgresql://primario,replica/plant?target_session_attrs=replica (target_session_attrs deve ser um de: "
                         "any, read-write, read-only, primary, standby, prefer-standby)";
        QTest::newRow("password hidden")
            << " postgresql://maria:segr3do@dbserver:5432"
            << invalid + "postgresql://maria:***@dbserver:5432 (falta o nome do banco de dados depois do servidor)";
    }

    void openingErrorsSayWhatIsWrong()
    {
        QFETCH(QString, database);
        QFETCH(QString, message);
        Connection c;
        HostNames names;
        names.databaseKey = QStringLiteral("SERVER NAME");
        c.setHostNames(names);
        c.setDatabase(database);
        try {
            c.open();
            QFAIL("opened");
        } catch (const base::Error &e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(!c.isOpen());
    }

    // A file another process holds locked is told apart from a file that is no database.
    void aLockedFileIsNotCalledInvalid()
    {
        if (m_db->engine() != Engine::SQLite)
            QSKIP("a SQLite file's lock");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.db"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            Connection locker;
            locker.setDatabase(path);
            locker.executeRaw(QStringLiteral("CREATE TABLE t (id INTEGER)"));
            locker.executeRaw(QStringLiteral("BEGIN EXCLUSIVE"));
            locker.executeRaw(QStringLiteral("INSERT INTO t VALUES (1)"));

            Connection c;
            c.setDatabase(path);
            try {
                c.open();
                QFAIL("opened a file locked by another writer");
            } catch (const base::Error &e) {
                QCOMPARE(e.message(),
                         QStringLiteral("O banco de dados está bloqueado por outro processo (ainda ocupado após 5 s): ") + path);
            }
            locker.executeRaw(QStringLiteral("COMMIT"));
            c.open(); // free again: the same file opens
            QVERIFY(c.isOpen());
        }
    }

    void changingAParameterWhileOpenCloses()
    {
        int afterConnect = 0;
        m_conn->setAfterConnect([&](Connection &) { ++afterConnect; });
        m_conn->open();
        m_conn->setUserName(m_db->userName()); // unchanged: stays open
        QVERIFY(m_conn->isOpen());
        m_conn->setPassword(QStringLiteral("changed"));
        QVERIFY(!m_conn->isOpen());
        m_conn->setPassword(m_db->password());
        m_conn->open();
        QCOMPARE(afterConnect, 2);
    }

    // A value written as the dialect's literal selects what the same value bound
    // selects, on a server that reads backslashes as escapes too.
    void literalsSelectWhatTheBoundValueSelects_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("conforming");
        for (const bool conforming : {true, false}) {
            if (!conforming && TestDatabase::engineUnderTest() != Engine::PostgreSQL)
                break;
            const char *mode = conforming ? "" : ", backslash escapes";
            QTest::addRow("date%s", mode) << "day" << QVariant(QDate(2024, 3, 1)) << conforming;
            QTest::addRow("date-time%s", mode) << "stamp" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)))
                                               << conforming;
            QTest::addRow("quotes and backslashes%s", mode) << "name" << QVariant(QStringLiteral("D'a\\'; --\\"))
                                                            << conforming;
            QTest::addRow("decimal%s", mode) << "price" << QVariant(7.25) << conforming;
            QTest::addRow("integer%s", mode) << "qty" << QVariant(qint64(2)) << conforming;
        }
    }
    void literalsSelectWhatTheBoundValueSelects()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, conforming);
        m_db->insert(QStringLiteral("voran_pec.t"), {QStringLiteral("id"), QStringLiteral("name")},
                     {{4, QStringLiteral("D'a\\'; --\\")}});
        if (!conforming)
            execute(QStringLiteral("SET standard_conforming_strings = off"));
        const auto ids = [this](const QString &sql, const QVariant &v) {
            Query q(*m_conn);
            q.setSql(sql);
            q.setParam(QStringLiteral("v"), v);
            DataSet ds = q.open();
            QList<int> out;
            for (ds.first(); !ds.eof(); ds.next())
                out << ds.value(0).toInt();
            return out;
        };
        const QString select = QStringLiteral("SELECT id FROM voran_pec.t WHERE %1 = %2 ORDER BY id");
        const QList<int> bound = ids(select.arg(column, QStringLiteral(":v")), value);
        QVERIFY(!bound.isEmpty());
        QCOMPARE(ids(select.arg(column, m_conn->dialect().text().literal(value)), QVariant()), bound);
    }

    // A text that holds more than one statement is refused whole, with or without
    // parameters: nothing of it runs.
    void statementsRunAlone_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("without parameters") << "SELECT 1 FROM voran_pec.t; DELETE FROM voran_pec.t";
        QTest::newRow("with parameters") << "SELECT 1 FROM voran_pec.t WHERE id = :id; DELETE FROM voran_pec.t";
        QTest::newRow("change first") << "DELETE FROM voran_pec.t; SELECT 1";
    }
    void statementsRunAlone()
    {
        QFETCH(QString, sql);
        Query q(*m_conn);
        q.setSql(sql);
        q.setParam(QStringLiteral("id"), 1);
        R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, q.execute());
        Query count(*m_conn);
        count.setSql(QStringLiteral("SELECT count(*) FROM voran_pec.t"));
        QCOMPARE(count.open().value(0).toInt(), 3);
    }

    // A bound text comes back exactly as it was sent, whatever the server makes of
    // backslashes in literals.
    void boundTextsAreNeverStatementText()
    {
        const QString hostile = QStringLiteral("\\'; DELETE FROM voran_pec.t; --");
        const bool server = m_db->engine() == Engine::PostgreSQL;
        for (const bool conforming : {true, false}) {
            if (!conforming && !server)
                break;
            if (!conforming)
                execute(QStringLiteral("SET standard_conforming_strings = off"));
            Query q(*m_conn);
            q.setSql(QStringLiteral("SELECT :v AS v, count(*) AS n FROM voran_pec.t"));
            q.setParam(QStringLiteral("v"), hostile);
            DataSet ds = q.open();
            QCOMPARE(ds.value(0).toString(), hostile);
            QCOMPARE(ds.value(1).toInt(), 3);
        }
    }

    // The plant's server rules for text, which the lookups' searches rely on.
    void textRulesMatchTheServer_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper accents") << "upper('ação')" << "AÇÃO";
        QTest::newRow("lower accents") << "lower('AÇÃO')" << "ação";
        QTest::newRow("like case") << "CASE WHEN 'abc' LIKE 'ABC' THEN 'sim' ELSE 'não' END" << "não";
        QTest::newRow("like accents") << "CASE WHEN 'AÇÃO' LIKE '%çã%' THEN 'sim' ELSE 'não' END" << "não";
        QTest::newRow("like underscore") << "CASE WHEN 'ação' LIKE 'a_ão' THEN 'sim' ELSE 'não' END" << "sim";
        QTest::newRow("upper null") << "COALESCE(upper(NULL), 'nulo')" << "nulo";
    }
    void textRulesMatchTheServer()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS v FROM voran_pec.t WHERE id = 1"));
        DataSet ds = q.open();
        QCOMPARE(ds.value(0).toString(), expected);
    }

    void doubleQuotedNamesAreAlwaysColumns()
    {
        for (const char *name : {"\"nao_existe\"", "\"\""}) {
            Query q(*m_conn);
            q.add(QStringLiteral("SELECT * FROM voran_pec.t WHERE %1 = 'x'").arg(QLatin1String(name)));
            R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, q.open());
        }
    }

    void everyStatementRunIsReported()
    {
        m_conn->open(); // the session's own set-up statements are not counted here
        QStringList log;
        connect(m_conn.get(), &Connection::executed, this, [&](const QString &s) { log << s; });
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT name FROM voran_pec.t"));
        q.open();
        q.open();
        QCOMPARE(log.size(), 2);
        QVERIFY(log.first().contains(QLatin1String("name")));
        q.sql().first() = QStringLiteral("SELECT nada FROM voran_pec.t");
        R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, q.open());
        QCOMPARE(log.size(), 2);
    }

    // A statement that would run on and on stops when another thread cancels it, and
    // the session goes on.
    void aRunningStatementIsCancelled()
    {
        m_conn->open();
        Query endless(*m_conn);
        endless.add(m_db->engine() == Engine::PostgreSQL
                        ? QStringLiteral("SELECT pg_sleep(60)")
                        : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                                         " SELECT count(*) FROM c"));
        std::atomic<bool> finished{false};
        // Asked again until it is heard: the first request may come before the statement runs.
        std::thread canceller([&] {
            while (!finished) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                m_conn->cancelRunning();
            }
        });
        QString message;
        try {
            endless.open();
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            message = e.message();
        }
        finished = true;
        canceller.join();
        QCOMPARE(message, QStringLiteral("A instrução foi cancelada."));
        QVERIFY(m_conn->isOpen());
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT count(*) FROM voran_pec.t"));
        QCOMPARE(q.open().value(0).toInt(), 3);
        m_conn->cancelRunning(); // nothing runs: nothing happens
        QCOMPARE(q.open().value(0).toInt(), 3);
    }

    // Statements sent ahead are each taken by the run of the same text and values, in
    // any order: one that fails fails alone, one whose values changed since runs anew,
    // and one run meanwhile that was not sent sees what those before it did.
    void statementsSentAheadKeepTheirOwnResults()
    {
        const auto query = [this](const QString &sql, const QVariant &id = QVariant()) {
            auto q = std::make_unique<Query>(*m_conn);
            q->setSql(sql);
            if (id.isValid())
                q->setParam(QStringLiteral("id"), id);
            return q;
        };
        const QString byId = QStringLiteral("SELECT name FROM voran_pec.t WHERE id = :id");
        auto ana = query(byId, 1), bia = query(byId, 2), caio = query(byId, 1);
        auto missing = query(QStringLiteral("SELECT name FROM voran_pec.no_such_table"));
        auto count = query(QStringLiteral("SELECT count(*) FROM voran_pec.t"));
        for (Query *q : {ana.get(), bia.get(), caio.get(), missing.get(), count.get()})
            q->sendAhead();
        QCOMPARE(bia->open().value(0).toString(), QStringLiteral("Bia"));
        QCOMPARE(ana->open().value(0).toString(), QStringLiteral("Ana"));
        caio->setParam(QStringLiteral("id"), 3);
        QCOMPARE(caio->open().value(0).toString(), QStringLiteral("Caio"));
        QVERIFY_THROWS_EXCEPTION(base::Error, missing->open());
        query(QStringLiteral("DELETE FROM voran_pec.t WHERE id = 3"))->execute();
        // As the engine ran it: before the delete where it worked ahead, when asked elsewhere.
        QCOMPARE(count->open().value(0).toInt(), m_db->engine() == Engine::PostgreSQL ? 3 : 2);
        QCOMPARE(count->open().value(0).toInt(), 2);
    }

    // What was sent ahead and is not wanted is stopped when dropped: the connection is
    // free at once for the next statement.
    void droppingWhatWasSentAheadFreesTheConnection()
    {
        m_conn->open();
        Query slow(*m_conn);
        slow.add(m_db->engine() == Engine::PostgreSQL
                     ? QStringLiteral("SELECT pg_sleep(60)")
                     : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                                      " SELECT count(*) FROM c"));
        slow.sendAhead();
        slow.sendAhead();
        QElapsedTimer clock;
        clock.start();
        m_conn->dropSentAhead();
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_conn->isOpen());
        Query q(*m_conn);
        q.add(QStringLiteral("SELECT count(*) FROM voran_pec.t"));
        QCOMPARE(q.open().value(0).toInt(), 3);
    }

    // While a statement runs, the connection's while-waiting hook is called again and
    // again, whether the engine is at work or waits for another session's lock; from
    // there a statement on the same connection is refused and a cancel stops the one
    // that runs. Left alone, the statement ends as usual.
    void theWhileWaitingHookHearsARunningStatement_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("at work, cancelled") << false << true;
        QTest::newRow("behind a lock, cancelled") << true << true;
        QTest::newRow("behind a lock, released") << true << false;
    }

    void theWhileWaitingHookHearsARunningStatement()
    {
        QFETCH(bool, locked);
        QFETCH(bool, cancel);
        const bool server = m_db->engine() == Engine::PostgreSQL;
        m_conn->open();
        const std::unique_ptr<Connection> holder = m_db->connection();
        const auto exec = [&holder](const QString &sql) {
            Query q(*holder);
            q.add(sql);
            q.execute();
        };
        bool held = false;
        if (locked) {
            exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN EXCLUSIVE"));
            if (server)
                exec(QStringLiteral("LOCK TABLE voran_pec.t IN ACCESS EXCLUSIVE MODE"));
            held = true;
        }
        const auto release = [&] {
            if (std::exchange(held, false))
                exec(QStringLiteral("ROLLBACK"));
        };
        const auto releaseAtEnd = qScopeGuard(release);

        int calls = 0;
        QString overlap;
        m_conn->setWhileWaiting([&] {
            if (++calls == 1) {
                try {
                    Query q(*m_conn);
                    q.add(QStringLiteral("SELECT count(*) FROM voran_pec.t"));
                    q.open();
                } catch (const base::Error &e) {
                    QCOMPARE(e.kind(), base::Error::Kind::Database);
                    overlap = e.message();
                }
            }
            if (calls >= 3) {
                if (cancel)
                    m_conn->cancelRunning();
                else
                    release();
            }
        });
        Query q(*m_conn);
        if (locked)
            q.add(QStringLiteral("UPDATE voran_pec.t SET qty = qty + 1 WHERE id = 1"));
        else
            q.add(server ? QStringLiteral("SELECT pg_sleep(60)")
                         : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                                          " SELECT count(*) FROM c"));
        QString message;
        int changed = 0;
        try {
            changed = q.execute();
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            message = e.message();
        }
        QVERIFY(calls >= 3);
        QCOMPARE(overlap, QStringLiteral("Outra instrução ainda está em andamento nesta conexão."));
        QCOMPARE(message, cancel ? QStringLiteral("A instrução foi cancelada.") : QString());
        if (!cancel)
            QCOMPARE(changed, 1);

        // The session goes on.
        release();
        Query after(*m_conn);
        after.add(QStringLiteral("SELECT qty FROM voran_pec.t WHERE id = 1"));
        QCOMPARE(after.open().value(0).toInt(), cancel ? 3 : 4);
    }

    // Diagnostics are off until switched on; then every statement tells its time and
    // rows, and neither a bound value nor a literal the user typed is ever written.
    void statementsAreLoggedOnlyWhenAskedWithoutValues()
    {
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx,
                                                                    const QString &text) {
            logged << QString::fromLatin1(ctx.category) + QLatin1Char(' ') + text;
        });
        auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        const auto run = [this] {
            m_conn->close();
            Query q(*m_conn);
            q.add(QStringLiteral("SELECT name FROM voran_pec.t WHERE name <> :nome AND name <> 'Literal0Segredo'"));
            q.setParam(QStringLiteral("nome"), QStringLiteral("Valor0Segredo"));
            QCOMPARE(q.open().recordCount(), 3);
        };
        run();
        QCOMPARE(logged, QStringList());

        QLoggingCategory::setFilterRules(QStringLiteral("r08.*=true"));
        run();
        const QStringList sql = logged.filter(QRegularExpression(QStringLiteral("^r08\\.sql ")));
        const QStringList session = logged.filter(QRegularExpression(QStringLiteral("^r08\\.session ")));
        QVERIFY2(!session.filter(QStringLiteral("conectado a")).isEmpty(), qPrintable(logged.join(QLatin1Char('\n'))));
        const QStringList report = sql.filter(QStringLiteral("SELECT name FROM"));
        QCOMPARE(report.size(), 1);
        QVERIFY2(report.first().contains(QRegularExpression(QStringLiteral(" ms, 3 linhas: SELECT name "))),
                 qPrintable(report.first()));
        QVERIFY2(!logged.join(QLatin1Char(' ')).contains(QLatin1String("Segredo")), qPrintable(logged.join(QLatin1Char('\n'))));
        if (!m_db->password().isEmpty())
            QVERIFY(!logged.join(QLatin1Char(' ')).contains(m_db->password()));
    }

private:
    void execute(const QString &sql)
    {
        Query q(*m_conn);
        q.setSql(sql);
        q.execute();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
};

QTEST_GUILESS_MAIN(tst_DataLayer)
#include "tst_datalayer.moc"
