// The module behind PgBouncer in session pooling, as plants with many workstations
// run it: a pooler that hands one server session to one client after another. The
// pool holds a single server session, so every client below gets the session the
// previous one left.
#include "OwnCluster.h"
#include "ReportRuns.h"
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "schema/demo/DemoDatabase.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <vector>

using namespace reportruns;

namespace {

QVariant umValor(data::Connection &c, const QString &sql)
{
    data::Query q(c);
    q.setSql(sql);
    return q.open().value(0);
}

} // namespace

class tst_Pooler : public QObject
{
    Q_OBJECT

private:
    QString pooler(const QString &command) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_PGB_DIR"), m_poolerDir);
        env.insert(QStringLiteral("R08_PGB_PORT"), QString::number(m_poolerPort));
        env.insert(QStringLiteral("R08_PGB_POOL_SIZE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(R08_PGBOUNCER_SCRIPT), command});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("pgbouncer.sh %1 failed: %2").arg(command, QString::fromLocal8Bit(p.readAllStandardError()));
        return QString();
    }

    // A module session on the pooled address, closed.
    std::unique_ptr<session::TGlobal_Library> sessao() const
    {
        auto library = std::make_unique<session::TGlobal_Library>();
        library->DBXConnection->setDatabase(m_pooled);
        library->DBXConnection->setUserName(m_db->userName());
        library->DBXConnection->setPassword(m_db->password());
        library->DBXConnection->setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        return library;
    }

    QString arquivoDeConexao(const QString &nome, const QString &servidor) const
    {
        const QString caminho = m_dir.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(caminho));
        f.write(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                    .arg(servidor, m_db->userName(), m_db->password())
                    .toUtf8());
        return caminho;
    }

    std::unique_ptr<QProcess> inicia(const QString &conexao, const QString &camara, const QString &pdf) const
    {
        return iniciaRelatorio(conexao, m_dir.filePath(QStringLiteral("nenhum.conf")),
                               camara.isEmpty() ? QStringList() : QStringList{QStringLiteral("--chamber"), camara}, pdf);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_poolerDir;
    int m_poolerPort = 0;
    bool m_poolerUp = false;
    QString m_pooled; // the test database's address through the pooler
    QStringList m_camaras;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = bancoNoServidor(m_dir.filePath(QStringLiteral("nenhum.conf")));
        {
            auto c = m_db->connection();
            m_camaras = criaPlanta(*c, 600, 5).mid(0, 3);
        }
        QVERIFY(m_camaras.size() >= 2);

        // Beside the test server's own folder: the pooler may run as another user.
        m_poolerDir = QStringLiteral("/tmp/r08-pgbouncer-%1").arg(QCoreApplication::applicationPid());
        m_poolerPort = freeLoopbackPort();
        QVERIFY(m_poolerPort != 0);
        const QString erro = pooler(QStringLiteral("start"));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        m_poolerUp = true;
        QUrl url(m_db->database());
        url.setPort(m_poolerPort);
        url.setHost(QStringLiteral("127.0.0.1"));
        m_pooled = url.toString();
    }

    void cleanupTestCase()
    {
        // The pooler keeps its server session open: it goes before the database does.
        if (m_poolerUp)
            pooler(QStringLiteral("stop"));
    }

    // Each session gets the pooled server session with the set-up of its own: the
    // role, the workstation's time zone and planning, and no scratch rows of the
    // client before it.
    void eachClientSetsUpTheSessionItGets()
    {
        qint64 anterior = 0;
        for (int cliente = 0; cliente < 2; ++cliente) {
            auto lib = sessao();
            data::Connection &c = *lib->DBXConnection;
            c.open();
            const qint64 processo = umValor(c, QStringLiteral("SELECT pg_backend_pid() FROM dual")).toLongLong();
            if (cliente > 0)
                QCOMPARE(processo, anterior); // the same server session, handed on
            anterior = processo;
            QCOMPARE(umValor(c, QStringLiteral("SELECT current_user FROM dual")).toString(), QStringLiteral("voran_user"));
            QCOMPARE(umValor(c, QStringLiteral("SELECT current_setting('TimeZone') FROM dual")).toString(),
                     QString::fromLatin1(QTimeZone::systemTimeZoneId()));
            QCOMPARE(umValor(c, QStringLiteral("SELECT current_setting('plan_cache_mode') FROM dual")).toString(),
                     QStringLiteral("force_custom_plan"));
            QCOMPARE(umValor(c, QStringLiteral("SELECT count(*) FROM voran.clausula_in")).toInt(), 0);
            session::InsereClausulaIn(c, 1, 100 + cliente); // left behind for the next client
        }
    }

    // Reports through the pooler, one after another and several at once, each with
    // its own chamber, equal to the same reports printed straight on the server.
    void reportsThroughThePooler()
    {
        const QString direta = arquivoDeConexao(QStringLiteral("direta.txt"), m_db->database());
        const QString viaPooler = arquivoDeConexao(QStringLiteral("pooler.txt"), m_pooled);
        const QStringList filtros = QStringList{QString()} + m_camaras;
        QStringList esperado;
        for (int i = 0; i < filtros.size(); ++i) {
            const QString pdf = m_dir.filePath(QStringLiteral("direto%1.pdf").arg(i));
            esperado << textoDoRelatorio(*inicia(direta, filtros.at(i), pdf), pdf);
            QVERIFY2(!esperado.last().startsWith(QLatin1String("falhou")), qPrintable(esperado.last()));
        }
        for (int i = 0; i < filtros.size(); ++i) {
            const QString pdf = m_dir.filePath(QStringLiteral("seguido%1.pdf").arg(i));
            QCOMPARE(textoDoRelatorio(*inicia(viaPooler, filtros.at(i), pdf), pdf), esperado.at(i));
        }
        std::vector<std::unique_ptr<QProcess>> juntos;
        for (int i = 0; i < filtros.size(); ++i)
            juntos.push_back(inicia(viaPooler, filtros.at(i), m_dir.filePath(QStringLiteral("junto%1.pdf").arg(i))));
        for (int i = 0; i < filtros.size(); ++i)
            QCOMPARE(textoDoRelatorio(*juntos.at(i), m_dir.filePath(QStringLiteral("junto%1.pdf").arg(i))), esperado.at(i));
    }
};

QTEST_MAIN(tst_Pooler)
#include "tst_pooler.moc"
