// r08 demo-db --connection-file: the demo plant written into the database a host's
// connection text names, on the engine under test, is the plant day the SQLite file
// holds for the same options.
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "session/Session.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {

const QString kRolePassword = QStringLiteral("SENHA0DE0DEMONSTRACAO");

// The host's tables of the reference schema, as SQLite names them. The role
// passwords are SQLite's own: a server's role has none.
QStringList referenceTables(Connection &sqlite)
{
    Query q(sqlite);
    q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'papel_banco' ORDER BY name"));
    DataSet ds = q.open();
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.value(0).toString();
    return names;
}

// The table's name as statements write it on the connection's engine.
QString qualified(Connection &c, const QString &table)
{
    if (c.engine() == Engine::SQLite)
        return table;
    Query q(c);
    q.setSql(QStringLiteral("SELECT table_schema FROM information_schema.tables"
                            " WHERE table_name = :t AND table_schema IN ('public', 'voran', 'voran_fis', 'voran_pcp',"
                            " 'voran_mat', 'voran_pec')"));
    q.setParam(QStringLiteral("t"), table);
    const DataSet ds = q.open();
    return ds.isEmpty() ? table : ds.value(0).toString() + QLatin1Char('.') + table;
}

// Every row of the table in key order, with the field types first.
QStringList dump(Connection &c, const QString &table)
{
    Query q(c);
    q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(qualified(c, table)));
    DataSet ds = q.open();
    QStringList types;
    for (int i = 0; i < ds.fieldCount(); ++i)
        types << ds.field(i).name.toLower() + QLatin1Char(':') + QString::number(int(ds.field(i).type));
    QStringList lines{types.join(QLatin1Char(' '))};
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList values;
        for (int i = 0; i < ds.fieldCount(); ++i)
            values << TestDatabase::valueText(ds.value(i));
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

class tst_DemoServer : public QObject
{
    Q_OBJECT

private:
    // Runs r08 demo-db with the arguments; the exit code, with the output and errors in out.
    int demoDb(const QStringList &arguments, QString *out = nullptr) const
    {
        QProcess r08;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), m_dir.filePath(QStringLiteral("none.conf")));
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), kRolePassword);
        r08.setProcessEnvironment(env);
        r08.start(QStringLiteral(R08_BINARY), QStringList{QStringLiteral("demo-db")} + arguments);
        if (!r08.waitForFinished(120000))
            return -1;
        if (out)
            *out = QString::fromUtf8(r08.readAllStandardOutput() + r08.readAllStandardError());
        return r08.exitStatus() == QProcess::NormalExit ? r08.exitCode() : -1;
    }
    static QStringList plant(quint64 seed)
    {
        return {QStringLiteral("--animals"), QStringLiteral("60"), QStringLiteral("--seed"), QString::number(seed),
                QStringLiteral("--date"), QStringLiteral("05/03/2024")};
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_connectionFile;

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        m_connectionFile = m_dir.filePath(QStringLiteral("conexao.txt"));
        QFile file(m_connectionFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(m_db->connectionText().toUtf8());
    }
    void cleanup() { m_db.reset(); }

    void samePlantDayAsTheSqliteFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("planta.db"));
        QString output;
        QVERIFY2(demoDb(QStringList{path, QStringLiteral("--force")} + plant(7), &output) == 0, qPrintable(output));
        // The test's database exists already (an empty file on SQLite): --force.
        QVERIFY2(demoDb(QStringList{QStringLiteral("--connection-file"), m_connectionFile, QStringLiteral("--force")}
                            + plant(7),
                        &output)
                     == 0,
                 qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("60 animais")), qPrintable(output));

        Connection file;
        file.setDatabase(path);
        file.addOpenHook(session::prepareSession);
        auto server = m_db->connection();
        const QStringList tables = referenceTables(file);
        QVERIFY(tables.contains(QStringLiteral("registro_abate")));
        for (const QString &table : tables) {
            const QStringList expected = dump(file, table);
            const QStringList seen = dump(*server, table);
            QCOMPARE(seen.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(table + QLatin1Char(' ') + seen[i], table + QLatin1Char(' ') + expected[i]);
        }
    }

    void anExistingPlantIsReplacedOnlyOnRequest()
    {
        QString output;
        const QStringList file{QStringLiteral("--connection-file"), m_connectionFile};
        QVERIFY2(demoDb(file + plant(7) + QStringList{QStringLiteral("--force")}, &output) == 0, qPrintable(output));
        QCOMPARE(demoDb(file + plant(8), &output), 1);
        QVERIFY2(output.contains(QLatin1String("--force")), qPrintable(output));

        const auto lots = [this] {
            auto c = m_db->connection();
            Query q(*c);
            q.setSql(QStringLiteral("SELECT count(*) FROM voran_pec.lote_abate"));
            return q.open().value(0).toInt();
        };
        const int before = lots();
        QVERIFY2(demoDb(file + plant(8) + QStringList{QStringLiteral("--force")}, &output) == 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("semente 8")), qPrintable(output));
        // The new plant replaced the old one whole: the lots of seed 8, not both.
        const int after = lots();
        QVERIFY(after > 0 && after < before * 2);
        QString again;
        QVERIFY2(demoDb(file + plant(8) + QStringList{QStringLiteral("--force")}, &again) == 0, qPrintable(again));
        QCOMPARE(lots(), after);
    }
};

QTEST_GUILESS_MAIN(tst_DemoServer)
#include "tst_demoserver.moc"
