/*
 * Builds small plant databases in temporary directories, by calling schema::createDemoDatabase and
 * by running the program's demo-db command, then reads them back as rows, raw bytes or logo
 * values. The helpers open their own connection or file on each call, so nothing stays open
 * between checks. The tests share no state: each has its own temporary directory, removed with its
 * contents when the test ends.
 */
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "schema/demo/DemoDatabase.h"
#include "session/HostDatabase.h"
#include "session/SqliteFunctions.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace data;

namespace {

// The day and role password are fixed, so two calls differ only in the animal count and seed. One
// test clears the password to make creation fail.
schema::DemoPlantOptions options(int animals, quint64 seed)
{
    schema::DemoPlantOptions o;
    o.animals = animals;
    o.seed = seed;
    o.date = QDate(2024, 3, 5);
    o.rolePassword = QStringLiteral("SENHA0DE0DEMONSTRACAO");
    return o;
}

// A file that can't be opened gives the same empty result as an empty file. Callers expect
// non-empty content, so either case fails their check.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table, in a stable order, as text.
QStringList dump(const QString &path)
{
    Connection c;
    c.setHostNames(session::hostNames());
    c.setDatabase(path);
    c.addOpenHook(session::installSqliteFunctions);
    Query tables(c);
    tables.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    DataSet names = tables.open();
    QStringList lines;
    for (names.first(); !names.eof(); names.next()) {
        Query q(c);
        // A table name can't be bound as a parameter, so it goes into the text unquoted and must
        // be a plain identifier. Ordering by rowid requires tables that have one.
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(names.value(0).toString()));
        DataSet rows = q.open();
        for (rows.first(); !rows.eof(); rows.next()) {
            // The table name leads each line, so equal values in different tables still give
            // different lines. In a table t, the values 1, empty and x become t|1||x.
            QStringList values{names.value(0).toString()};
            for (int i = 0; i < rows.fieldCount(); ++i)
                values << rows.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// The value is returned as a variant so that the caller can tell a null logo from stored bytes.
QVariant logo(const QString &path, int company)
{
    Connection c;
    c.setHostNames(session::hostNames());
    c.setDatabase(path);
    Query q(c);
    q.setSql(QStringLiteral("SELECT logotipo FROM voran_fis.empresa WHERE codigo_empresa = :c"));
    q.setParam(QStringLiteral("c"), company);
    return q.open().value(0);
}

} // namespace

// The demo database file: the same seed gives the same plant, an existing file
// is replaced only on request and only by a complete database.
class tst_DemoDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameSeedSamePlant()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.db")), b = dir.filePath(QStringLiteral("b.db")),
                      other = dir.filePath(QStringLiteral("c.db"));
        schema::createDemoDatabase(a, options(120, 42), false);
        schema::createDemoDatabase(b, options(120, 42), false);
        // The animal count stays at 120, so the seed is the only input that can make this file's
        // rows differ.
        schema::createDemoDatabase(other, options(120, 43), false);
        const QStringList first = dump(a);
        // Two empty dumps would compare equal, so the row count is checked before the comparison.
        QVERIFY2(first.size() > 300, qPrintable(QString::number(first.size())));
        QCOMPARE(dump(b), first);
        QVERIFY(dump(other) != first);
    }

    void replacesOnlyOnRequestAndOnlyWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plant.db"));
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("not a plant");
        existing.close();

        try {
            // The refusal must name both the path and the option that permits replacement, and the
            // old bytes must survive it.
            schema::createDemoDatabase(path, options(10, 1), false);
            QFAIL("overwrote without --force");
        } catch (const base::Error &e) {
            QVERIFY2(e.message().contains(path) && e.message().contains(QLatin1String("--force")), qPrintable(e.message()));
        }
        QCOMPARE(readAll(path), QByteArray("not a plant"));

        schema::DemoPlantOptions broken = options(10, 1);
        // Here replacement is requested but the empty role password makes creation fail. The old
        // content must remain, and the listing, which includes hidden files, must show no partial
        // or temporary file beside it.
        broken.rolePassword.clear();
        QVERIFY_THROWS_EXCEPTION(base::Error, schema::createDemoDatabase(path, broken, true));
        QCOMPARE(readAll(path), QByteArray("not a plant"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plant.db")});

        const schema::DemoPlantSummary summary = schema::createDemoDatabase(path, options(10, 1), true);
        QCOMPARE(summary.animals, 10);
        QVERIFY(readAll(path).startsWith("SQLite format 3"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plant.db")});
    }

    void logosWithAndWithoutTheGraphicHeader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plant.db"));
        schema::createDemoDatabase(path, options(5, 1), false);

        const QByteArray withHeader = logo(path, 1).toByteArray();
        // The reads below use raw offsets up to byte 7, so the length has to be checked first.
        QVERIFY(withHeader.size() > 8);
        QCOMPARE(qFromLittleEndian<quint16>(withHeader.constData()), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(withHeader.constData() + 2), quint16(0x0100));
        // The last header field holds the length of what follows the 8 header bytes: a blob of
        // 1008 bytes must store 1000 here. The bitmap itself starts at offset 8.
        QCOMPARE(qFromLittleEndian<quint32>(withHeader.constData() + 4), quint32(withHeader.size() - 8));
        QVERIFY(!QImage::fromData(withHeader.mid(8), "BMP").isNull());

        // Company 2 stores the bitmap with nothing before it, so the BM signature is at offset 0.
        // Company 3 has a null logo.
        const QByteArray plain = logo(path, 2).toByteArray();
        QVERIFY(plain.startsWith("BM"));
        const QImage image = QImage::fromData(plain, "BMP");
        QCOMPARE(image.size(), QSize(120, 48));

        QVERIFY(logo(path, 3).isNull());
    }

    // The rows expect exit code 0 for success, 1 for a missing role password and 2 for bad
    // arguments. In the first row 25 animals give 50 half carcasses, two for each animal.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // expected in stdout (0) or stderr
        QTest::newRow("writes and sums up") << QStringList{"--animals", "25", "--seed", "3", "--date", "05/03/2024"} << true
                                            << 0 << "abate de 05/03/2024 com 25 animais (50 meias-carcaças";
        QTest::newRow("no role password") << QStringList{} << false << 1 << "R08_ROLE_PASSWORD";
        QTest::newRow("bad date") << QStringList{"--date", "31/02/2024"} << true << 2 << "data inválida: 31/02/2024";
        QTest::newRow("bad count") << QStringList{"--animals", "dez"} << true << 2 << "quantidade de animais inválida: dez";
        QTest::newRow("missing value") << QStringList{"--seed"} << true << 2 << "A opção --seed precisa de um valor.";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withPassword);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plant.db"));
        QProcess r08;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A password inherited from the caller's environment would defeat the row that expects it
        // to be missing, so it is removed and then set only on request.
        env.remove(QStringLiteral("R08_ROLE_PASSWORD"));
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), dir.filePath(QStringLiteral("none.conf")));
        if (withPassword)
            env.insert(QStringLiteral("R08_ROLE_PASSWORD"), QStringLiteral("SENHA0DE0DEMONSTRACAO"));
        r08.setProcessEnvironment(env);
        r08.start(QStringLiteral(R08_BINARY), QStringList{QStringLiteral("demo-db"), path} + arguments);
        // The result is also false when the program couldn't be started, so the exit code below is
        // read only after a finished run.
        QVERIFY(r08.waitForFinished(60000));
        const QString out = QString::fromUtf8(r08.readAllStandardOutput());
        const QString err = QString::fromUtf8(r08.readAllStandardError());
        QCOMPARE(r08.exitCode(), exitCode);
        QVERIFY2((exitCode == 0 ? out : err).contains(output), qPrintable(out + err));
        // A failed run must leave no database file behind, whichever check stopped it.
        QCOMPARE(QFileInfo::exists(path), exitCode == 0);
    }
};

// QImage works without a GUI application, so decoding the logos needs no display.
QTEST_GUILESS_MAIN(tst_DemoDatabase)
#include "tst_demodatabase.moc"
