/*
 * Runs the host programs as child processes and judges them by exit status, exit code and output,
 * so a crash in one is a failed check and does not take the test down. Each slot builds a command
 * line and hands it to run, which fixes the environment, waits for the end and returns the process
 * for its output to be read. The database and the file with the outsider's connection text are
 * made once in initTestCase and shared by the slots.
 */
#include "TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Programs that host the module, as the plant's business application does: it has no
// QApplication of its own, so the module brings one.
class tst_HostPrograms : public QObject
{
    Q_OBJECT

private:
    // The process belongs to the test object, so it outlives this call and the caller can still
    // read its exit code and output.
    QProcess *run(const QStringList &command, const QString &rolePassword = TestDatabase::rolePassword())
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child at a settings path that does not exist, replacing any value inherited
        // from the environment of the test.
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), QStringLiteral("/nonexistent/r08.conf"));
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), rolePassword);
        // Qt's offscreen platform lets the child open its windows on a machine with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The regular expression JIT reads ahead in ways memcheck reports as errors.
        env.insert(QStringLiteral("QT_ENABLE_REGEXP_JIT"), QStringLiteral("0"));
        p->setProcessEnvironment(env);
        p->start(command.first(), command.mid(1));
        // Two minutes for whichever program it is, which has to cover the much slower run under
        // valgrind too.
        p->waitForFinished(120000);
        return p;
    }
    // Load, connect, two windows, LibExit and unload, checking every answer.
    QProcess *runPlainHost(const QStringList &prefix = {})
    {
        // A prefix moves the host back in the list: run starts the first element, so with valgrind
        // in front the host and its arguments become valgrind's arguments.
        return run(prefix + QStringList{QStringLiteral(R08_PLAINHOST_PATH), QStringLiteral(R08_MODULE_PATH),
                                        m_db->connectionText()});
    }

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;
    QString m_outsiderFile; // connection text of a login that may not enable the role

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
        const TestDatabase::Login outsider = m_db->createLogin(QStringLiteral("sem_papel"), false);
        m_outsiderFile = m_dir.filePath(QStringLiteral("sem_papel.txt"));
        QFile file(m_outsiderFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope at the end of this slot, before
        // any host is given its path.
        file.write(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n")
                       .arg(m_db->database(), outsider.name, outsider.password)
                       .toUtf8());
    }

    void wholeCycle()
    {
        QProcess *p = runPlainHost();
        // Both parts are needed: after a crash the exit code means nothing, and a host that ends
        // normally may still report a wrong answer through its code.
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
    }

    void wholeCycleLeaksNothing()
    {
#ifdef R08_SANITIZED
        QSKIP("memcheck cannot run programs built with AddressSanitizer");
#endif
        // Empty when the program is not on the search path; the slot is then skipped and does not
        // fail.
        const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
        if (valgrind.isEmpty())
            QSKIP("valgrind is not installed");
        // Valgrind normally passes on the program's own exit code. These options count definite
        // and indirect leaks as errors and turn any error into exit code 99, so a leak fails the
        // same check as a wrong answer.
        QProcess *p = runPlainHost({valgrind, QStringLiteral("--leak-check=full"),
                           QStringLiteral("--errors-for-leak-kinds=definite,indirect"),
                           QStringLiteral("--show-leak-kinds=definite,indirect"),
                           QStringLiteral("--error-exitcode=99")});
        // Valgrind writes its report to standard error. Reading empties the buffer, so the text is
        // kept for the checks that follow.
        const QByteArray report = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, report.constData());
        // There are two wordings because valgrind prints no leak summary when every block was
        // freed. Requiring one of them also shows that memcheck ran to its end.
        QVERIFY2(report.contains("definitely lost: 0 bytes") || report.contains("All heap blocks were freed"),
                 report.constData());
    }

    // The host ends in every way a host may; the process ends cleanly each time.
    void hostEndsCleanly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("returns from main without LibExit") << "sem-libexit";
        QTest::newRow("LibExit twice") << "libexit-duas-vezes";
        QTest::newRow("dlclose without LibExit") << "dlclose-sem-libexit";
        QTest::newRow("exits with a window open") << "janela-aberta";
    }

    void hostEndsCleanly()
    {
        QFETCH(QString, mode);
        // The mode is passed on as it stands in the data row and tells the host program how to
        // end.
        QProcess *p = run({QStringLiteral(R08_EXITHOST_PATH), QStringLiteral(R08_MODULE_PATH), m_db->connectionText(),
                           mode});
        const QByteArray errors = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(p->exitCode() == 0, errors.constData());
    }

    // A host may unload the module and load it again, with the new copy where the old
    // one was or elsewhere; each copy works and is really unloaded after LibExit.
    void reloads_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::newRow("same address") << "mesmo-endereco";
        QTest::newRow("another address") << "outro-endereco";
    }

    void reloads()
    {
        QFETCH(QString, placement);
        // Three cycles make two reloads, so a copy that was itself loaded after another is also
        // unloaded and followed by a new one.
        QProcess *p = run({QStringLiteral(R08_RELOADHOST_PATH), QStringLiteral(R08_MODULE_PATH), m_db->connectionText(),
                           QStringLiteral("3"), placement});
        const QByteArray errors = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(p->exitCode() == 0, errors.constData());
    }

    void r08HostHelp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("output");
        // Only the beginning of the usage text, since the output is compared with startsWith; the
        // version row gives its whole line.
        const QByteArray usage = "Uso: r08-host [op";
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << usage;
        // Help is answered wherever it stands on the command line, here after a complete --db
        // option.
        QTest::newRow("-h after options") << QStringList{QStringLiteral("--db"), QStringLiteral("a.db"), QStringLiteral("-h")}
                                          << usage;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QByteArray("r08-host " R08_VERSION "\n");
    }

    void r08HostHelp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, output);
        QProcess *p = run(QStringList{QStringLiteral(R08_HOST_PATH)} + arguments);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QByteArray out = p->readAllStandardOutput();
        QVERIFY2(out.startsWith(output), out.constData());
        // Requested help belongs on standard output with exit code 0, whereas the usage errors
        // below go to standard error with code 2.
        QCOMPARE(p->readAllStandardError(), QByteArray());
    }

    // Exit code 2 stands for a command line that cannot be used, 1 for a valid one whose
    // connection fails.
    void r08HostReportsFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("rolePassword");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("no database") << QStringList() << "" << 2 << "Uso: r08-host";
        QTest::newRow("two databases") << QStringList{"--db", "a.db", "--connection-file", "b.txt"} << "" << 2
                                       << "Uso: r08-host";
        // An option that merely begins like --help must be refused and not taken for it.
        QTest::newRow("unknown option") << QStringList{"--db", "a.db", "--help-me"} << "" << 2
                                        << "Opção desconhecida: --help-me";
        // Without this rule --modeless would be taken as the name of the database and the
        // forgotten value would go unnoticed.
        QTest::newRow("value that is an option") << QStringList{"--db", "--modeless"} << "" << 2
                                                 << "O valor de --db não pode começar com \"--\"";
        QTest::newRow("company not a number") << QStringList{"--db", "a.db", "--company", "três"} << "" << 2
                                              << "empresa inválida";
        QTest::newRow("missing database") << QStringList{"--db", "/nao/existe.db"} << "" << 1
                                          << "Banco de dados não encontrado: /nao/existe.db";
        // The role is refused in different ways: on SQLite by a wrong password, on the server by a
        // login that is not a member. The expected role name differs in letter case accordingly.
        if (m_db->engine() == data::Engine::SQLite)
            QTest::newRow("wrong role password") << QStringList{"--db", "@"} << "SECXE2FYGWXL0PI3GFSMZ" << 1
                                                 << "VORAN_USER";
        else // the server's role takes no password: membership is what counts
            QTest::newRow("login outside the role") << QStringList{"--connection-file", m_outsiderFile}
                                                    << "SECXE2FYGWXL0PI3GFSMZ" << 1 << "voran_user";
    }

    void r08HostReportsFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, rolePassword);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The "@" in a row stands for the test database, so {"--db", "@"} becomes --db followed by
        // its real name.
        arguments.replaceInStrings(QStringLiteral("@"), m_db->database());
        QProcess *p = run(QStringList{QStringLiteral(R08_HOST_PATH)} + arguments, rolePassword);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
        QCOMPARE(p->exitCode(), exitCode);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // The role password must not show up in an error message. An empty one is left out,
        // because every text contains the empty string and the check would fail.
        QVERIFY2(rolePassword.isEmpty() || !errors.contains(rolePassword), qPrintable(errors));
    }
};

// This test shows no window of its own, so a QCoreApplication is enough; the graphical part runs
// in the child processes.
QTEST_GUILESS_MAIN(tst_HostPrograms)
#include "tst_hostprograms.moc"
