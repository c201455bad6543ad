/*
 * Runs a separate host program as a child process, giving it the module's path and a test
 * database's name, and judges the run by how the process ends. The database is built once, before
 * the first test, and both tests use it. The second test puts valgrind in front of the same
 * command and also reads its report.
 */
#include "TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The module in a host that has no QApplication: load, connect, two windows, LibExit and
// unload, once as it is and once under valgrind's leak checker.
class tst_PlainHost : public QObject
{
    Q_OBJECT

private:
    QProcess *run(const QStringList &prefix)
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), QStringLiteral("/nonexistent/r08.conf"));
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The regular expression JIT reads ahead in ways memcheck reports as errors.
        env.insert(QStringLiteral("QT_ENABLE_REGEXP_JIT"), QStringLiteral("0"));
        p->setProcessEnvironment(env);
        // The first element becomes the program: with an empty prefix that is the host itself,
        // otherwise it is valgrind, and the host's path follows among its arguments.
        const QStringList command = prefix + QStringList{QStringLiteral(R08_PLAINHOST_PATH),
                                                         QStringLiteral(R08_MODULE_PATH), m_db->database()};
        p->start(command.first(), command.mid(1));
        p->waitForFinished(120000);
        return p;
    }

    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
    }

    void wholeCycle()
    {
        QProcess *p = run({});
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
    }

    void wholeCycleLeaksNothing()
    {
        const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
        if (valgrind.isEmpty())
            QSKIP("valgrind is not installed");
        // Valgrind normally passes on the exit code of the program it runs, so a leak alone would
        // still give 0; with these options a definite or indirect leak gives 99.
        QProcess *p = run({valgrind, QStringLiteral("--leak-check=full"),
                           QStringLiteral("--errors-for-leak-kinds=definite,indirect"),
                           QStringLiteral("--show-leak-kinds=definite,indirect"),
                           QStringLiteral("--error-exitcode=99")});
        const QByteArray report = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, report.constData());
        // Valgrind prints no leak summary when nothing is left on the heap, so either text will
        // do.
        QVERIFY2(report.contains("definitely lost: 0 bytes") || report.contains("All heap blocks were freed"),
                 report.constData());
    }
};

QTEST_GUILESS_MAIN(tst_PlainHost)
#include "tst_plainhost.moc"
