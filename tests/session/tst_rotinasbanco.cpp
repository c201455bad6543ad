/*
 * Tests the routines that write and clear scratch rows, read the server's clock and load a
 * company's logo. The slots share one database and one TGlobal_Library, both set up in
 * initTestCase; the library is registered as the module-wide instance, so routines called without
 * a connection work in the session behind m_conn. Scratch rows stay in that session from one slot
 * to the next, which is why the tests clear the keys they use before writing. Tests about the end
 * or the rights of a session build data modules of their own, and separate connections change or
 * inspect the database from outside.
 */
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "VerifySql.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>
#include <functional>

using namespace session;

namespace {

// A small Windows bitmap file image: 3 x 2 pixels, the first one red.
QByteArray bitmapFile()
{
    // QImage, unlike QPixmap, works without a GUI application, which the guiless main of this test
    // depends on.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // One red corner in a blue image exposes a flipped picture or swapped colour channels when
    // pixel (0, 0) is read back.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The 8-byte header the host's component library writes before a graphic value.
QByteArray withGraphicHeader(const QByteArray &image, quint32 size)
{
    // Little-endian layout: the value 1 in bytes 0 and 1, 0x0100 in bytes 2 and 3, the size in
    // bytes 4 to 7. The size is a parameter so that a test row can state one that disagrees with
    // the image.
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(0x0100, header.data() + 2);
    qToLittleEndian<quint32>(size, header.data() + 4);
    return header + image;
}

} // namespace

class tst_RotinasBanco : public QObject
{
    Q_OBJECT

private:
    // Returns the three cells if the key has exactly one row, otherwise a list with just the
    // number of rows. A result of size 3 therefore also proves that there is a single row, and {0}
    // means none. It has to read through m_conn, because another session would not see these rows.
    QVariantList scratchRow(int chave) const
    {
        data::Query q(*m_conn);
        q.add(QStringLiteral("SELECT numero, data, caracter FROM voran.clausula_in WHERE chave = :c"));
        q.setParam(QStringLiteral("c"), chave);
        data::DataSet ds = q.open();
        if (ds.recordCount() != 1)
            return {ds.recordCount()};
        return {ds.value(0), ds.value(1), ds.value(2)};
    }
    // Every row of the key as "numero|data|caracter", sorted (rows have no order).
    QStringList scratchRows(int chave) const
    {
        data::Query q(*m_conn);
        q.add(QStringLiteral("SELECT numero, data, caracter FROM voran.clausula_in WHERE chave = :c"));
        q.setParam(QStringLiteral("c"), chave);
        data::DataSet ds = q.open();
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cells;
            for (int i = 0; i < 3; ++i) {
                const QVariant v = ds.value(i);
                // Numbers are printed by way of double, so the text does not depend on the numeric
                // type the driver returns. Null is spelt out to keep it apart from an empty text.
                cells << (v.isNull() ? QStringLiteral("null")
                          : i == 0   ? QString::number(v.toDouble())
                                     : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }
    // Counts the rows of the session under all keys, so a row written under the wrong key shows up
    // too.
    int scratchCount() const
    {
        data::Query q(*m_conn);
        q.add(QStringLiteral("SELECT count(*) AS n FROM voran.clausula_in"));
        return q.open().value(QStringLiteral("n")).toInt();
    }
    // Every table of the database with its number of rows, as "name=rows".
    QStringList tableSizes() const
    {
        // A connection of its own sees what other sessions see; the scratch rows private to m_conn
        // must not appear in these figures.
        auto c = m_db->connection();
        data::Query tables(*c);
        // The names go unchanged into the count statements below, so on PostgreSQL they carry
        // their schema. The fixed order lets two results be compared as lists.
        tables.add(m_db->engine() == data::Engine::PostgreSQL
                       ? QStringLiteral("SELECT schemaname || '.' || relname AS nome FROM pg_stat_user_tables ORDER BY 1")
                       : QStringLiteral("SELECT name AS nome FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
        data::DataSet ds = tables.open();
        QStringList sizes;
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString table = ds.value(QStringLiteral("nome")).toString();
            data::Query count(*c);
            // Counts the rows themselves, since the row figures in PostgreSQL's statistics views
            // are only estimates.
            count.add(QStringLiteral("SELECT count(*) FROM %1").arg(table));
            sizes << table + QLatin1Char('=') + count.open().value(0).toString();
        }
        return sizes;
    }
    // Written as the test's own login: the module's role only reads the plant's tables.
    void setLogo(const QVariant &logo) const
    {
        auto c = m_db->connection();
        data::Query q(*c);
        q.add(QStringLiteral("UPDATE voran_fis.empresa SET logotipo = :l WHERE codigo_empresa = 1"));
        q.setParam(QStringLiteral("l"), logo);
        q.execute();
    }

    // Declared before m_library and so destroyed after it: the database outlasts the module that
    // is connected to it.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TGlobal_Library> m_library;
    // Taken from m_library in initTestCase; not to be used after cleanupTestCase has reset that
    // object.
    data::Connection *m_conn = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so that the environment is in place before the module is created.
        useTestSettings();
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
        // Companies 1 and 2 exist and 3 does not; logotipoEmpresaOfAnotherCompany relies on that.
        m_db->insert(QStringLiteral("voran_fis.empresa"), {"codigo_empresa", "razao_social"},
                     {{1, QStringLiteral("Frigorífico Um")}, {2, QStringLiteral("Frigorífico Dois")}});

        // The routines without a connection argument run on the module-wide instance.
        m_library = std::make_unique<TGlobal_Library>();
        setGlobal_Library(m_library.get());
        m_conn = m_library->DBXConnection;
        m_conn->setDatabase(m_db->database());
        m_conn->setUserName(m_db->userName());
        m_conn->setPassword(m_db->password());
        // setLogo writes to company 1, so the session must start with this company for
        // LogotipoEmpresa to find the logo.
        m_conn->setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    }
    void cleanupTestCase()
    {
        // Unregisters the instance before destroying it, so that the module-wide pointer is not
        // left dangling.
        setGlobal_Library(nullptr);
        m_library.reset();
    }

    void insereClausulaInPicksTheColumnByType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("column"); // 0 NUMERO, 1 DATA, 2 CARACTER
        QTest::addColumn<QVariant>("stored");

        const QDateTime at(QDate(2024, 2, 29), QTime(13, 45, 10));
        QTest::newRow("int") << QVariant(42) << 0 << QVariant(42);
        // fromValue keeps the narrow type; a plain literal would arrive as an int and only repeat
        // the row before.
        QTest::newRow("short") << QVariant::fromValue<short>(-7) << 0 << QVariant(-7);
        QTest::newRow("unsigned char") << QVariant::fromValue<uchar>(200) << 0 << QVariant(200);
        QTest::newRow("float") << QVariant::fromValue<float>(2.5f) << 0 << QVariant(2.5);
        QTest::newRow("double") << QVariant(3.25) << 0 << QVariant(3.25);
        QTest::newRow("date-time") << QVariant(at) << 1 << QVariant(at);
        QTest::newRow("text") << QVariant(QStringLiteral("ABC")) << 2 << QVariant(QStringLiteral("ABC"));
    }

    void insereClausulaInPicksTheColumnByType()
    {
        QFETCH(QVariant, value);
        QFETCH(int, column);
        QFETCH(QVariant, stored);
        LimpaClausulaIn(1);
        InsereClausulaIn(1, value);
        const QVariantList row = scratchRow(1);
        QCOMPARE(row.size(), 3);
        for (int i = 0; i < 3; ++i) {
            if (i != column)
                QVERIFY2(row[i].isNull(), qPrintable(row[i].toString()));
        }
        // A number may come back in another numeric type than it was sent in, so it is compared by
        // value; dates and texts are compared as stored.
        if (column == 0)
            QCOMPARE(row[0].toDouble(), stored.toDouble());
        else
            QCOMPARE(row[column], stored);
    }

    void insereClausulaInRefusesOtherTypes_data()
    {
        QTest::addColumn<QVariant>("value");

        // The type decides, not the value: 1 is refused as a bool, an unsigned short or a 64-bit
        // integer although it is accepted as an int. In the same way a QDate is refused although a
        // QDateTime is accepted.
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("signed char") << QVariant::fromValue<signed char>(1);
        QTest::newRow("unsigned short") << QVariant::fromValue<ushort>(1);
        QTest::newRow("unsigned int") << QVariant::fromValue<uint>(1);
        QTest::newRow("64-bit") << QVariant::fromValue<qint64>(1);
        QTest::newRow("unsigned 64-bit") << QVariant::fromValue<quint64>(1);
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr);
        QTest::newRow("date alone") << QVariant(QDate(2024, 1, 1));
        QTest::newRow("bytes") << QVariant(QByteArray("ABC"));
        QTest::newRow("list") << QVariant(QVariantList{1, 2});
    }

    void insereClausulaInRefusesOtherTypes()
    {
        QFETCH(QVariant, value);
        LimpaClausulaIn(2);
        // The bad value stands third in the list, behind 1 and "A". A routine that wrote values
        // before checking them all would leave rows behind, and the recount after each attempt
        // would differ from this number.
        const int before = scratchCount();
        // Alone, and inside a list of good values: the list is refused as a whole.
        const std::function<void()> inserts[] = {
            [&] { InsereClausulaIn(2, value); },
            [&] { InsereClausulaInLista(*m_conn, 2, {1, QStringLiteral("A"), value, 4}); },
        };
        for (const auto &insert : inserts) {
            try {
                insert();
                QFAIL("accepted");
            } catch (const base::Error &e) {
                // Kind General marks the routine's own refusal; an error from the database would
                // have the kind Database.
                QCOMPARE(e.kind(), base::Error::Kind::General);
                QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
            }
            QCOMPARE(scratchCount(), before);
        }
    }

    void insereClausulaInListaWritesWhatOneByOneWould()
    {
        // Every accepted type, repeats, empty and null texts, and more values than
        // one statement takes.
        const QDateTime at(QDate(2024, 2, 29), QTime(13, 45, 10));
        QVariantList values{42, QVariant::fromValue<short>(-7), QVariant::fromValue<uchar>(200),
                            QVariant::fromValue<float>(2.5f), 3.25, at, QStringLiteral("ABC"), QStringLiteral("ABC"),
                            QString(), QStringLiteral("")};
        // Adds 450 values to the ten above, 460 in all. Every third is a number and the rest cycle
        // through V0 to V6, so texts repeat often: i = 3 gives the number 3, and i = 8 gives "V1".
        for (int i = 0; i < 450; ++i)
            values << (i % 3 == 0 ? QVariant(i) : QVariant(QStringLiteral("V%1").arg(i % 7)));
        LimpaClausulaIn(7);
        LimpaClausulaIn(8);
        for (const QVariant &v : values)
            InsereClausulaIn(7, v);
        InsereClausulaInLista(*m_conn, 8, values);
        const QStringList oneByOne = scratchRows(7);
        // One row for each value, so repeated values are not merged. Once that holds, the rows
        // written one by one serve as the yardstick for the list.
        QCOMPARE(oneByOne.size(), values.size());
        QCOMPARE(scratchRows(8), oneByOne);
    }

    void insereClausulaInListaIsOneStatement()
    {
        QVariantList codes;
        for (int i = 0; i < 150; ++i)
            codes << QStringLiteral("C%1").arg(i);
        LimpaClausulaIn(3);
        // The spy starts after the clearing call, so neither that statement nor any that opening
        // the session needed is counted.
        QSignalSpy statements(m_conn, &data::Connection::executed);
        // An empty list must send nothing at all.
        InsereClausulaInLista(*m_conn, 3, {});
        QCOMPARE(statements.count(), 0);
        InsereClausulaInLista(*m_conn, 3, codes);
        // Checked before scratchRows runs, since its query goes through the same connection and
        // could be recorded as well.
        QCOMPARE(statements.count(), 1);
        QCOMPARE(scratchRows(3).size(), 150);
    }

    void limpaClausulaInClearsOneKey()
    {
        LimpaClausulaIn(5);
        LimpaClausulaIn(6);
        InsereClausulaIn(5, QStringLiteral("A"));
        InsereClausulaIn(5, QStringLiteral("B"));
        InsereClausulaIn(6, 9);
        LimpaClausulaIn(5);
        // The 0 is scratchRow's row count for an empty key, not a stored value. Key 6 must still
        // hold its 9.
        QCOMPARE(scratchRow(5), QVariantList({0}));
        QCOMPARE(scratchRow(6).value(0).toInt(), 9);
        LimpaClausulaIn(99); // no rows: nothing to do, no error
    }

    // The scratch values belong to their session: no table of the database gains a
    // row from them, and a session that ends (closed, or cut off by the server) leaves
    // none behind for the next one.
    void scratchValuesEndWithTheirSession()
    {
        const QStringList before = tableSizes();
        QVERIFY(!before.isEmpty());
        // Stands outside the sessions under test, so it can end one of them on the server and
        // still be usable for the next.
        auto observer = m_db->connection();
        for (int run = 0; run < 200; ++run) {
            // Lives for one pass of the loop, so each of the 200 runs has a session that ends with
            // the pass.
            auto library = testDataModule(*m_db, QStringLiteral("1"));
            data::Connection &c = *library->DBXConnection;
            LimpaClausulaIn(c, 1);
            InsereClausulaInLista(c, 1, {run, run + 1, run + 2});
            InsereClausulaIn(c, 3, QStringLiteral("D%1").arg(run));
            // On PostgreSQL the runs 49, 99, 149 and 199 end by being cut off: the session reports
            // its own process id and the observer terminates that process. The library is then
            // destroyed with its server session already gone.
            if (run % 50 == 49 && m_db->engine() == data::Engine::PostgreSQL) {
                data::Query pid(c);
                pid.add(QStringLiteral("SELECT pg_backend_pid()"));
                data::Query kill(*observer);
                kill.add(QStringLiteral("SELECT pg_terminate_backend(CAST(:pid AS integer))"));
                kill.setParam(QStringLiteral("pid"), pid.open().value(0).toInt());
                kill.open();
            }
        }
        auto library = testDataModule(*m_db, QStringLiteral("1"));
        data::Query q(*library->DBXConnection);
        q.add(QStringLiteral("SELECT count(*) FROM voran.clausula_in"));
        // Counts all keys in a session opened after the 200 runs, so a row left over from any of
        // them would show here.
        QCOMPARE(q.open().value(0).toInt(), 0);
        QCOMPARE(tableSizes(), before);
    }

    // A session that may write nothing at all, as on a server's read-only copy, keeps
    // its scratch values all the same.
    void scratchValuesNeedNoWrites()
    {
        if (m_db->engine() != data::Engine::PostgreSQL)
            QSKIP("a read-only server session");
        auto library = testDataModule(*m_db, QStringLiteral("1"));
        data::Connection &c = *library->DBXConnection;
        data::Query readOnly(c);
        // Applies to the transactions this session starts from now on; the shared m_conn is not
        // affected.
        readOnly.add(QStringLiteral("SET default_transaction_read_only = on"));
        readOnly.execute();
        data::Query write(c);
        // Sets the column to its own value, so the data would stay the same even if the update
        // went through.
        write.add(QStringLiteral("UPDATE voran_fis.empresa SET razao_social = razao_social"));
        // Proves that the session really refuses writes; without this, the scratch calls below
        // would show nothing about read-only sessions.
        R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, write.execute());

        LimpaClausulaIn(c, 4);
        InsereClausulaIn(c, 4, 12);
        InsereClausulaInLista(c, 4, {13, 2.5});
        InsereClausulaIn(c, 5, QDateTime(QDate(2024, 3, 5), QTime(6, 30)));
        // Drops the date row again, leaving 12, 13 and 2.5 under key 4: the sum is 27.5 and the
        // count 3. The sum alone would not reveal a date row left behind, as its numero is null,
        // but the count would then be 4.
        LimpaClausulaIn(c, 5);
        data::Query q(c);
        q.add(QStringLiteral("SELECT sum(numero) AS s, count(*) AS n FROM voran.clausula_in WHERE chave IN (4, 5)"));
        const data::DataSet ds = q.open();
        QCOMPARE(ds.value(QStringLiteral("s")).toDouble(), 27.5);
        QCOMPARE(ds.value(QStringLiteral("n")).toInt(), 3);
    }

    void dataHoraServidorFollowsTheServerClock()
    {
        auto c = m_db->connection();
        data::Query q(*c);
        q.add(QStringLiteral("UPDATE voran.relogio_servidor SET deslocamento_segundos = 7200"));
        q.execute();
        const QDateTime server = DataHoraServidor();
        // The offset is put back before anything is checked, because the database is shared with
        // the other slots and a failing check leaves the function at once.
        q.clear();
        q.add(QStringLiteral("UPDATE voran.relogio_servidor SET deslocamento_segundos = 0"));
        q.execute();
        // Some time passes between the server's reading and this one, so the difference may fall a
        // little short of 7200; two seconds either way are accepted.
        const qint64 ahead = QDateTime::currentDateTime().secsTo(server);
        QVERIFY2(qAbs(ahead - 7200) <= 2, qPrintable(server.toString(Qt::ISODate)));
    }

    void logotipoEmpresa_data()
    {
        QTest::addColumn<QVariant>("logo");
        QTest::addColumn<bool>("image");

        const QByteArray bmp = bitmapFile();
        QTest::newRow("bitmap") << QVariant(bmp) << true;
        QTest::newRow("bitmap after the graphic header")
            << QVariant(withGraphicHeader(bmp, quint32(bmp.size()))) << true;
        // The stated size is one byte more than the image that follows, so the header does not
        // match and no image may result.
        QTest::newRow("header with a wrong size")
            << QVariant(withGraphicHeader(bmp, quint32(bmp.size() + 1))) << false;
        // The file header of a bitmap takes 14 bytes, so a cut at 20 falls inside the information
        // header, before any pixel data.
        QTest::newRow("broken bitmap") << QVariant(bmp.left(20)) << false;
        QTest::newRow("not an image") << QVariant(QByteArray("GIF89a....")) << false;
        QTest::newRow("empty") << QVariant() << false;
    }

    void logotipoEmpresa()
    {
        QFETCH(QVariant, logo);
        QFETCH(bool, image);
        setLogo(logo);
        const QImage result = LogotipoEmpresa();
        // A null image is the answer for a value that cannot be read as a bitmap; no error is
        // expected to leave the routine.
        QCOMPARE(!result.isNull(), image);
        if (image) {
            QCOMPARE(result.size(), QSize(3, 2));
            QCOMPARE(result.pixel(0, 0), qRgb(255, 0, 0));
        }
    }

    void logotipoEmpresaOfAnotherCompany()
    {
        setLogo(bitmapFile());
        m_library->SetEmpresa(2); // no logo
        QVERIFY(LogotipoEmpresa().isNull());
        m_library->SetEmpresa(3); // no such company
        QVERIFY(LogotipoEmpresa().isNull());
        // Going back to company 1 shows that the null results came from the choice of company and
        // not from a missing logo. It also restores the company that the other slots expect.
        m_library->SetEmpresa(1);
        QVERIFY(!LogotipoEmpresa().isNull());
    }

    void logotipoEmpresaNeverFails()
    {
        data::Connection nowhere;
        // The database cannot be opened at this path, so the failure comes from the connection
        // itself; the routine must still return a null image instead of throwing.
        nowhere.setDatabase(QStringLiteral("/nao/existe.db"));
        QVERIFY(LogotipoEmpresa(nowhere).isNull());
    }
};

QTEST_GUILESS_MAIN(tst_RotinasBanco)
#include "tst_rotinasbanco.moc"
