// Reports on a streaming replica in hot standby, which takes no writes: the same
// report as on the primary, with the filters that travel as scratch rows, and a
// server address that prefers the standby and falls back on the primary.
#include "OwnCluster.h"
#include "ReportRuns.h"
#include "TestDatabase.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace reportruns;

class tst_Standby : public QObject
{
    Q_OBJECT

private:
    // Starts, stops, pauses or resumes the test server's standby; a failure ends the run.
    void standby(const QString &command) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_PG_STANDBY_PORT"), QString::number(m_standbyPort));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(R08_PG_CLUSTER_SCRIPT), QStringLiteral("standby"), command});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            qFatal("pg-cluster.sh standby %s failed: %s", qPrintable(command), p.readAllStandardError().constData());
    }

    // The database's address on the given servers ("host:port,...").
    QString address(const QString &servers, const QString &query = QString()) const
    {
        return QStringLiteral("postgresql://%1/%2%3").arg(servers, m_db->database().section(QLatin1Char('/'), -1), query);
    }
    QString primary() const { return QStringLiteral("127.0.0.1:%1").arg(qEnvironmentVariable("R08_PG_PORT")); }
    QString replica() const { return QStringLiteral("127.0.0.1:%1").arg(m_standbyPort); }

    // A connection file of the host for the database on the given servers.
    QString connectionFile(const QString &name, const QString &database) const
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                    .arg(database, m_db->userName(), m_db->password())
                    .toUtf8());
        return path;
    }

    QString report(const QString &file, const QStringList &filters, const QString &pdf) const
    {
        auto p = iniciaRelatorio(file, m_dir.filePath(QStringLiteral("nenhum.conf")), filters, m_dir.filePath(pdf));
        return textoDoRelatorio(*p, m_dir.filePath(pdf));
    }

    std::unique_ptr<data::Connection> connectTo(const QString &database) const
    {
        auto c = std::make_unique<data::Connection>();
        c->setDatabase(database);
        c->setUserName(m_db->userName());
        c->setPassword(m_db->password());
        return c;
    }

    // Every table of the plant with its number of rows.
    QStringList tableSizes() const
    {
        auto c = m_db->connection();
        QStringList sizes;
        for (const QString &table : valores(*c, QStringLiteral("SELECT schemaname || '.' || relname FROM pg_stat_user_tables ORDER BY 1")))
            sizes << table + QLatin1Char('=') + valores(*c, QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0);
        return sizes;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    int m_standbyPort = 0;
    QString m_camara, m_lote, m_destino;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = bancoNoServidor(m_dir.filePath(QStringLiteral("nenhum.conf")));
        auto c = m_db->connection();
        const QStringList camaras = criaPlanta(*c, 300, 5);
        QVERIFY(!camaras.isEmpty());
        m_camara = camaras.first();
        m_lote = valores(*c, QStringLiteral("SELECT min(sequencia) FROM voran_pec.lote_abate WHERE data = '2024-03-05'")).value(0);
        m_destino = valores(*c, QStringLiteral("SELECT sigla FROM voran_pec.destino_abate WHERE tipo_destino = 'P'"
                                               " ORDER BY prioridade, sigla LIMIT 1")).value(0);
        QVERIFY(!m_lote.isEmpty() && !m_destino.isEmpty());
        const QString animals = valores(*c, QStringLiteral("SELECT count(*) FROM voran_pec.registro_abate")).value(0);

        m_standbyPort = freeLoopbackPort();
        QVERIFY(m_standbyPort > 0);
        standby(QStringLiteral("start"));
        // The base backup holds the plant already; wait until the standby answers.
        auto s = connectTo(address(replica()));
        QString seen;
        for (int i = 0; i < 100 && seen != animals; ++i) {
            try {
                seen = valores(*s, QStringLiteral("SELECT count(*) FROM voran_pec.registro_abate")).value(0);
            } catch (const base::Error &) {
                s->close();
            }
            if (seen != animals)
                QThread::msleep(100);
        }
        QCOMPARE(seen, animals);
        QCOMPARE(valores(*s, QStringLiteral("SELECT pg_is_in_recovery()")), QStringList{QStringLiteral("true")});
    }

    void cleanupTestCase()
    {
        if (m_standbyPort)
            standby(QStringLiteral("stop"));
    }

    // The lists of chambers, lots and destinations reach the statements as scratch
    // rows: on the standby they do as on the primary, and the primary's tables stay
    // as they were.
    void theStandbyPrintsWhatThePrimaryPrints_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("no filter") << QString();
        QTest::newRow("chamber") << "--chamber";
        QTest::newRow("lot") << "--lot";
        QTest::newRow("destination") << "--destination";
    }

    void theStandbyPrintsWhatThePrimaryPrints()
    {
        QFETCH(QString, option);
        QStringList filters;
        if (!option.isEmpty())
            filters << option
                    << (option == QLatin1String("--chamber") ? m_camara
                        : option == QLatin1String("--lot")   ? m_lote
                                                             : m_destino);
        const QStringList before = tableSizes();
        const QString onPrimary = report(connectionFile(QStringLiteral("primario.txt"), address(primary())), filters,
                                         QStringLiteral("primario.pdf"));
        QCOMPARE(tableSizes(), before);
        const QString onStandby = report(connectionFile(QStringLiteral("replica.txt"), address(replica())), filters,
                                         QStringLiteral("replica.pdf"));
        QVERIFY2(!onPrimary.startsWith(QLatin1String("falhou")), qPrintable(onPrimary));
        QCOMPARE(onStandby, onPrimary);
    }

    // An address of both servers that prefers the standby: the standby serves while it
    // runs, the primary when it is down.
    void bothServersPreferTheStandby()
    {
        const QString both = address(replica() + QLatin1Char(',') + primary(),
                                     QStringLiteral("?target_session_attrs=prefer-standby"));
        auto c = connectTo(both);
        QCOMPARE(valores(*c, QStringLiteral("SELECT pg_is_in_recovery()")), QStringList{QStringLiteral("true")});
        c->close();
        const QString file = connectionFile(QStringLiteral("ambos.txt"), both);
        const QString onStandby = report(file, {QStringLiteral("--lot"), m_lote}, QStringLiteral("ambos1.pdf"));

        standby(QStringLiteral("pause"));
        auto resume = qScopeGuard([this] { standby(QStringLiteral("resume")); });
        QCOMPARE(valores(*c, QStringLiteral("SELECT pg_is_in_recovery()")), QStringList{QStringLiteral("false")});
        QCOMPARE(report(file, {QStringLiteral("--lot"), m_lote}, QStringLiteral("ambos2.pdf")), onStandby);
    }
};

QTEST_GUILESS_MAIN(tst_Standby)
#include "tst_standby.moc"
