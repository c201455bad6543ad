/*
 * Checks what TGlobal_Library::SaveLog leaves on disk: the bytes of each line, the name of the
 * daily file and the folder that holds it. The tests call it with a folder from QTemporaryDir, so
 * each starts without a log; the last one leaves out folder and time and works beside the test
 * executable. Results come back through readAll and are compared as bytes, which pins the encoding
 * and the \r\n line ends as well as the text.
 */
#include "base/Error.h"
#include "session/TGlobal_Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using session::TGlobal_Library;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The marker makes a log that was not written differ from one that is empty, and puts the path
    // into the failed comparison.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing: ") + QFile::encodeName(path) + '>';
    return f.readAll();
}

} // namespace

class tst_SaveLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // INICIO is looked for before FIM, and in upper case only. Text with neither word gets a date
    // prefix, even when it is empty.
    void linesFollowTheMessage_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("INICIO alone") << "INICIO importação" << QByteArray("INICIO importação\r\n");
        QTest::newRow("FIM adds an empty line") << "FIM importação" << QByteArray("FIM importação\r\n\r\n");
        QTest::newRow("INICIO wins over FIM") << "INICIO e FIM" << QByteArray("INICIO e FIM\r\n");
        QTest::newRow("lower-case fim is dated")
            << "fim do lote" << QByteArray("05/03/2024 07:08:09 - fim do lote\r\n");
        QTest::newRow("other text is dated") << "pesagem 12" << QByteArray("05/03/2024 07:08:09 - pesagem 12\r\n");
        QTest::newRow("empty message is dated") << "" << QByteArray("05/03/2024 07:08:09 - \r\n");
    }

    void linesFollowTheMessage()
    {
        QFETCH(QString, msg);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        // 5 March 2024 becomes 240305 in the file name (yyMMdd) and 05/03/2024 within the line.
        const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
        TGlobal_Library::SaveLog(msg, QStringLiteral("Balanca_"), dir.path(), at);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("LogPDV/Balanca_240305.txt"))), written);
    }

    // Without a prefix the name starts with Notificacoes_. The two times lie two seconds apart
    // across New Year, so the third message has to open a second file, while the second is
    // appended to the first file.
    void appendsToTheDailyFile()
    {
        QTemporaryDir dir;
        const QDateTime day1(QDate(2024, 12, 31), QTime(23, 59, 59));
        const QDateTime day2(QDate(2025, 1, 1), QTime(0, 0, 1));
        TGlobal_Library::SaveLog(QStringLiteral("um"), QString(), dir.path(), day1);
        TGlobal_Library::SaveLog(QStringLiteral("dois"), QString(), dir.path(), day1);
        TGlobal_Library::SaveLog(QStringLiteral("três"), QString(), dir.path(), day2);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("LogPDV/Notificacoes_241231.txt"))),
                 QByteArray("31/12/2024 23:59:59 - um\r\n31/12/2024 23:59:59 - dois\r\n"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("LogPDV/Notificacoes_250101.txt"))),
                 QByteArray("01/01/2025 00:00:01 - três\r\n"));
    }

    void createsMissingParentFolders()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("a/b"));
        TGlobal_Library::SaveLog(QStringLiteral("INICIO"), QStringLiteral("x"), base,
                                 QDateTime(QDate(2024, 3, 5), QTime(1, 0)));
        QVERIFY(QFile::exists(base + QStringLiteral("/LogPDV/x240305.txt")));
    }

    void folderThatCannotBeCreatedIsSilent()
    {
        QTemporaryDir dir;
        // A plain file takes the name LogPDV, so the folder of that name cannot be made.
        QFile blocker(dir.filePath(QStringLiteral("LogPDV")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TGlobal_Library::SaveLog(QStringLiteral("nada"), QString(), dir.path(), QDateTime::currentDateTime());
        // An empty result also proves that the blocking file is still there, since readAll would
        // return its marker for a missing one.
        QCOMPARE(readAll(blocker.fileName()), QByteArray());
    }

    void unwritableFileIsAnError()
    {
        QTemporaryDir dir;
        // Here the folder LogPDV exists, but the log file's own name is taken by a folder. This
        // failure must be thrown, unlike the one above, and the message has to name the file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("LogPDV/Notificacoes_240305.txt")));
        try {
            TGlobal_Library::SaveLog(QStringLiteral("x"), QString(), dir.path(),
                                     QDateTime(QDate(2024, 3, 5), QTime(1, 0)));
            QFAIL("no error for a log file that is a folder");
        } catch (const base::Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("Notificacoes_240305.txt")), e.what());
        }
    }

    void defaultFolderIsBesideTheExecutable()
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/LogPDV");
        const QString file = folder + QStringLiteral("/tst_savelog_")
                           + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt");
        // SaveLog appends, so a file left by an interrupted run would add a second line to the
        // comparison.
        QFile::remove(file);
        TGlobal_Library::SaveLog(QStringLiteral("INICIO"), QStringLiteral("tst_savelog_"));
        QCOMPARE(readAll(file), QByteArray("INICIO\r\n"));
        QFile::remove(file);
        // rmdir removes the folder only if it is empty, so other logs beside the executable
        // survive.
        QDir().rmdir(folder);
    }
};

QTEST_GUILESS_MAIN(tst_SaveLog)
#include "tst_savelog.moc"
