// Files written together, all or none, on a real folder.
#include "base/Error.h"
#include "reporting/FileBatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using reporting::FileBatch;

namespace {

// A file that cannot be opened reads as "(missing)", so a comparison tells an absent file from an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The content is on disk when this returns, because the QFile closes as it goes out of scope. A
// short write counts as a failure.
void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

// Hidden and System entries are listed too, so a leftover with a dot name would show, and so does
// the named pipe of refusedTarget. QDir sorts by name, which lets the tests compare against fixed
// lists.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Each test works in its own temporary folder and checks both the contents of the targets and the
// full listing, so a stray working file fails it as surely as a wrong byte.
class tst_FileBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Targets change only at commit: a replaced file keeps its permissions, a new one
    // appears, and nothing else is left in the folder.
    void commitGivesEveryFileItsName()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        const QString fresh = dir.filePath(QStringLiteral("fresh.csv"));
        write(kept, "yesterday");
        // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a
        // replacement that took default permissions would be noticed.
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        FileBatch batch;
        batch.add(kept, "today");
        batch.add(fresh, "new");
        // Adding alone must not touch the targets: the old content still reads back and the new
        // name does not exist yet.
        QCOMPARE(readAll(kept), QByteArray("yesterday"));
        QVERIFY(!QFile::exists(fresh));

        batch.commit();
        QCOMPARE(readAll(kept), QByteArray("today"));
        QCOMPARE(readAll(fresh), QByteArray("new"));
        // Qt keeps one hex digit each for owner, user, group and other. The mask drops the user
        // digit, which Qt fills in for whoever runs the test, so the expected value is 0x6040.
        const QFile::Permissions ownerGroupOther(0x7077);
        QCOMPARE(QFile::permissions(kept) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("fresh.csv"), QStringLiteral("kept.pdf")}));
    }

    // A run stopped before the commit, even killed, leaves nothing beside the targets,
    // and the targets as they were.
    void stoppedBeforeCommitLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("INT") << SIGINT;
        QTest::newRow("HUP") << SIGHUP;
        QTest::newRow("KILL") << SIGKILL;
    }

    void stoppedBeforeCommitLeavesNothing()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        write(kept, "yesterday");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child restores the default action so that an inherited handler cannot catch the
        // signal. It dies inside raise with the batch still alive, so no destructor tidies up.
        // Should raise return, _exit ends the child without removing the folder it shares with the
        // parent.
        if (child == 0) {
            ::signal(signal, SIG_DFL);
            FileBatch batch;
            batch.add(kept, "today");
            batch.add(dir.filePath(QStringLiteral("fresh.csv")), "new");
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child that reached _exit(0) fails here, which proves that the signal really ended it.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("kept.pdf")});
        QCOMPARE(readAll(kept), QByteArray("yesterday"));
    }

    // The last rename fails (its folder went away): the renames before it are undone.
    void failedRenamePutsBackWhatWasReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("first")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("second")));
        const QString kept = dir.filePath(QStringLiteral("first/kept.xlsx"));
        const QString fresh = dir.filePath(QStringLiteral("first/fresh.csv"));
        const QString last = dir.filePath(QStringLiteral("second/last.pdf"));
        write(kept, "yesterday");

        QString message;
        {
            // The inner scope destroys the batch before the checks, so they see the folder as it
            // stays for good.
            FileBatch batch;
            batch.add(kept, "today");
            batch.add(fresh, "new");
            batch.add(last, "new too");
            // The folder must go after the adds, since add already refuses a target in a missing
            // folder.
            QVERIFY(QDir(dir.path()).rename(QStringLiteral("second"), QStringLiteral("moved")));
            try {
                batch.commit();
            } catch (const base::Error &e) {
                message = e.message();
            }
        }
        // The message stays empty if commit throws nothing, so this comparison also proves the
        // failure.
        QCOMPARE(message, QStringLiteral("Não foi possível gravar o arquivo \"%1\": a pasta não existe.").arg(last));
        QCOMPARE(readAll(kept), QByteArray("yesterday"));
        QCOMPARE(entries(dir.filePath(QStringLiteral("first"))), QStringList{QStringLiteral("kept.xlsx")});
    }

    void refusedTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder" << "é uma pasta.";
        QTest::newRow("a named pipe") << "pipe" << "não é um arquivo comum.";
        // The test creates "folder" and "pipe" but never "missing".
        QTest::newRow("in a missing folder") << "missing/file.csv" << "a pasta não existe.";
    }

    // Refused when added: the message names the file and the reason, and the folder is
    // as it was.
    void refusedTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        const QString path = dir.filePath(target);
        FileBatch batch;
        try {
            // The third argument replaces the plain "arquivo" in the message, giving "o arquivo
            // PDF".
            batch.add(path, "content", QStringLiteral("arquivo PDF"));
            QFAIL("the target was taken");
        } catch (const base::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\": %2").arg(path, reason));
        }
        // The batch is still alive here, so the refusal itself must leave nothing behind.
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("pipe")}));
        QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_FileBatch)
#include "tst_filebatch.moc"
