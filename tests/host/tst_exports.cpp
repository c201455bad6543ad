/*
 * Loads the module with dlopen and checks what its five C functions answer, which windows they
 * open and which objects they leave in the widget tree. The slots share one database, one library
 * handle and one set of function pointers, filled by initTestCase, and Qt Test runs them in the
 * order they are declared. That order matters: windows opened without modality in one slot are
 * counted by later ones, then LibExit ends the module for good, and the last slot unloads it.
 * Calls that may open a modal window run while a ModalCloser lives, because the window would
 * otherwise hold the call forever.
 */
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "data/Query.h"
#include "host/R08Exports.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <dlfcn.h>
#include <limits>

// Drives libr08.so the way a host does: loaded with dlopen into a process that has its
// own QApplication, through its C interface only. The module's objects are looked up
// by name in the widget tree, as a host's automation would.
namespace {

// visibleReportWindows recognises a report window by this title alone, so it has to match the
// module's caption letter for letter.
const QString kCaption = QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento");
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// What a modal window that opened during a call was, closed at once.
struct ModalSeen
{
    QString className, title, text;
    // Turns null when the widget is destroyed, which lets a test tell a destroyed window from one
    // that was only hidden.
    QPointer<QWidget> widget;
};

// Closes every modal window that opens while it lives, recording each.
class ModalCloser
{
public:
    ModalCloser()
    {
        // The timer fires inside the modal window's own event loop, so it gets its turn while the
        // call under test is still blocked. The timer is also the context object, so the
        // connection ends with it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            // The texts are copied while the window is still open, since the widget may be gone by
            // the time the call returns and the test looks.
            ModalSeen seen{QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), QString(), w};
            if (auto *box = qobject_cast<QMessageBox *>(w))
                seen.text = box->text();
            m_seen.append(seen);
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        });
        // Looks every 10 ms. A window that survived one tick would be recorded again at the next,
        // so a test that expects one entry also checks that the window closed at the first
        // attempt.
        m_timer.start(10);
    }
    const QList<ModalSeen> &seen() const { return m_seen; }

private:
    QTimer m_timer;
    QList<ModalSeen> m_seen;
};

// The module's top-level widget, or null when the module is not loaded; the tests use the null as
// a sign that nothing of it is left.
QWidget *moduleApplication()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("r08Application"))
            return w;
    }
    return nullptr;
}

// Searches the whole tree below the module's widget. Null means either that the name is absent or
// that the module's widget itself is.
QObject *moduleObject(const QString &name)
{
    QWidget *app = moduleApplication();
    return app ? app->findChild<QObject *>(name) : nullptr;
}

// Counts only what is on screen: a window that was closed but not destroyed drops out of this
// list, while a QPointer to it stays set.
QList<QWidget *> visibleReportWindows()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == kCaption)
            windows << w;
    }
    return windows;
}

// The clocks are compared in whole seconds; a call made early in a second cannot see
// the second change between its two clock readings.
void waitForFreshSecond()
{
    // Started at .700 this sleeps in 20 ms steps until the next second begins; at .300 it returns
    // at once. Either way about half a second is left before the seconds change.
    while (QTime::currentTime().msec() > 500)
        QTest::qSleep(20);
}

} // namespace

class tst_Exports : public QObject
{
    Q_OBJECT

private:
    // The connection text of templ: %1 is the test database, {name} and {name:senha}
    // the user name and password of one of the test's logins. A text that names no
    // user gets the test user's lines after its own (a server asks for them).
    QByteArray connectionText(const QString &templ) const
    {
        QString text = QString(templ).replace(QStringLiteral("%1"), m_db->database());
        // The closing brace is part of each pattern, so {ana} cannot match inside {ana:senha}.
        for (auto it = m_logins.cbegin(); it != m_logins.cend(); ++it) {
            text.replace(QLatin1Char('{') + it.key() + QStringLiteral(":senha}"), it->password);
            text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it->name);
        }
        // Looks at the text in any letter case, so "user name=" also counts as naming a user. Both
        // values go in with one arg call, so a %2 inside the user name would not be replaced in
        // turn.
        if (!text.contains(QLatin1String("USER NAME"), Qt::CaseInsensitive))
            text += QStringLiteral("\r\nUSER NAME=%1\r\nPASSWORD=%2").arg(m_db->userName(), m_db->password());
        return text.toLocal8Bit();
    }
    int connect(const QString &templ) const
    {
        // The byte array is a temporary that dies at the end of this statement, so the pointer is
        // good for the length of the call and no longer.
        return m_dbSync(nullptr, nullptr, connectionText(templ).constData());
    }
    // The error text is read as UTF-8, although the connection text goes in with the local 8-bit
    // encoding. It is copied into a QString at once, so later calls cannot change what a test
    // holds.
    QString lastError() const { return QString::fromUtf8(m_ultimoErro()); }
    // Positive seconds put the server ahead of this computer. The value stays in the database
    // after the slot, so a slot that depends on the clock sets it first.
    void setServerClockOffset(qint64 seconds) const
    {
        auto c = m_db->connection();
        data::Query q(*c);
        q.add(QStringLiteral("UPDATE voran.relogio_servidor SET deslocamento_segundos = :s"));
        q.setParam(QStringLiteral("s"), seconds);
        q.execute();
    }

    std::unique_ptr<TestDatabase> m_db;
    // Keyed by the placeholder written in the texts; the user name and password are looked up only
    // when a text is built.
    QMap<QString, TestDatabase::Login> m_logins;
    QString m_path = QStringLiteral(R08_MODULE_PATH);
    void *m_lib = nullptr;
    R08_DBSyncXE m_dbSync = nullptr;
    R08_SetEmpresa m_setEmpresa = nullptr;
    R08_Ex_F_RMapeamentoCamaraResfriamentoV6 m_report = nullptr;
    R08_LibExit m_libExit = nullptr;
    R08_UltimoErro m_ultimoErro = nullptr;
    // The two windows opened by nonModalWindowsStayAndSkipTheClockCheck. Later slots index entries
    // 0 and 1 directly, so they need that slot to have run.
    QList<QPointer<QWidget>> m_modeless;

private Q_SLOTS:
    void initTestCase()
    {
        useTestSettings();
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
        // "outro" is used by no row of reconnectRule_data; it serves to move the session away from
        // whatever the row before left.
        for (const char *name : {"u", "ana", "bia", "outro"})
            m_logins.insert(QLatin1String(name), m_db->createLogin(QLatin1String(name)));

        // Shows that the objects found after the load come from the load itself.
        QVERIFY(!moduleApplication());
        QCoreApplication *host = QCoreApplication::instance();
        // RTLD_NOW makes an unresolved function fail here and not at its first call. RTLD_LOCAL
        // keeps the module's symbols out of the global scope, so the test reaches them through
        // dlsym.
        m_lib = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_lib, dlerror());
        QCOMPARE(QCoreApplication::instance(), host); // the host's application is reused
        m_dbSync = reinterpret_cast<R08_DBSyncXE>(dlsym(m_lib, "DBSyncXE"));
        m_setEmpresa = reinterpret_cast<R08_SetEmpresa>(dlsym(m_lib, "SetEmpresa"));
        m_report = reinterpret_cast<R08_Ex_F_RMapeamentoCamaraResfriamentoV6>(
            dlsym(m_lib, "Ex_F_RMapeamentoCamaraResfriamentoV6"));
        m_libExit = reinterpret_cast<R08_LibExit>(dlsym(m_lib, "LibExit"));
        m_ultimoErro = reinterpret_cast<R08_UltimoErro>(dlsym(m_lib, "UltimoErro"));
        // dlsym gives null for a missing name, and a call through such a pointer would crash the
        // whole test, so all five are checked before the first use.
        QVERIFY(m_dbSync && m_setEmpresa && m_report && m_libExit && m_ultimoErro);
    }

    void loadCreatesTheModuleWithoutConnecting()
    {
        QVERIFY(moduleObject(QStringLiteral("Global_Library")));
        QVERIFY(moduleObject(QStringLiteral("DBXConnection")));
        QVERIFY(qobject_cast<QDialog *>(moduleObject(QStringLiteral("F_PesquisaGlobal7"))));
        QVERIFY(qobject_cast<QDialog *>(moduleObject(QStringLiteral("F_PesquisaGlobal7Report"))));
        QCOMPARE(lastError(), QString());

        // Not connected: the request cannot read the server's clock.
        ModalCloser closer;
        QCOMPARE(m_report(nullptr, 1), 1);
        QVERIFY2(lastError().contains(QStringLiteral("Banco de dados não informado")), qPrintable(lastError()));
        // The failure is told by the return value and UltimoErro alone, with neither a message box
        // nor a report window.
        QVERIFY(closer.seen().isEmpty());
        QVERIFY(visibleReportWindows().isEmpty());
    }

    void badArgumentsAreErrorsNotCrashes()
    {
        QCOMPARE(m_dbSync(nullptr, nullptr, nullptr), 1);
        QVERIFY(lastError().contains(QStringLiteral("texto de conexão")));
        // No connection has been made yet, but the error speaks of the number, so the argument is
        // examined before the session is needed.
        QCOMPARE(m_setEmpresa(std::numeric_limits<double>::quiet_NaN()), 1);
        QVERIFY(lastError().contains(QStringLiteral("não é um número")));
        QCOMPARE(m_setEmpresa(std::numeric_limits<double>::infinity()), 1);
        QCOMPARE(connect(QStringLiteral("SERVER NAME=%1\r\nDEFAULT COMPANY=1")), 0);
        QCOMPARE(lastError(), QString()); // cleared by a success
    }

    // Texts end within 64 KiB; a longer one is refused with that limit named.
    void connectionTextLengthLimit()
    {
        // The padding goes into a line whose name the module ignores, so the text gets longer
        // without changing what it connects to.
        const QByteArray base = connectionText(QStringLiteral("SERVER NAME=%1")) + "\r\nOBSERVACAO=";
        // Fills the text to 65535 bytes, which with the final null makes exactly 65536, the
        // longest accepted. The append below moves the null one byte past the limit.
        QByteArray longest = base + QByteArray(64 * 1024 - 1 - base.size(), 'x');
        QCOMPARE(m_dbSync(nullptr, nullptr, longest.constData()), 0);
        longest.append('x');
        QCOMPARE(m_dbSync(nullptr, nullptr, longest.constData()), 1);
        QCOMPARE(lastError(), QStringLiteral("DBSyncXE: o texto de conexão não termina dentro do limite de 64 KiB "
                                             "(65536 bytes): longo demais ou sem o caractere nulo final."));
    }

    void connectionTextVariants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connects");

        QTest::newRow("CR LF") << "SERVER NAME=%1\r\nUSER NAME={u}\r\nPASSWORD={u:senha}\r\nDEFAULT COMPANY=1\r\n" << true;
        QTest::newRow("LF") << "USER NAME={u}\nSERVER NAME=%1\nPASSWORD={u:senha}" << true;
        QTest::newRow("CR") << "USER NAME={u}\rSERVER NAME=%1\rPASSWORD={u:senha}" << true;
        QTest::newRow("lower-case names") << "server name=%1\r\nuser name={u}\r\npassword={u:senha}\r\ndefault company=2"
                                          << true;
        // This row and others like it name no user, so connectionText adds the test user's lines.
        QTest::newRow("blanks around the value") << "SERVER NAME=  %1 \t\r\n" << true;
        QTest::newRow("unknown names ignored") << "DRIVER=Ora\r\nSERVER NAME=%1\r\nROLE=x" << true;
        // The second server does not exist, so connecting proves that it was not used; the next
        // row swaps the two and has to fail.
        QTest::newRow("first line wins") << "SERVER NAME=%1\r\nSERVER NAME=/nao/existe.db" << true;
        QTest::newRow("first line wins, bad first") << "SERVER NAME=/nao/existe.db\r\nSERVER NAME=%1" << false;
        // One name has a blank before it and the other a blank after it. Neither is recognised, so
        // the text counts as naming no server.
        QTest::newRow("names are not trimmed") << " SERVER NAME=%1\r\nSERVER NAME =%1" << false;
        QTest::newRow("no server") << "USER NAME={u}\r\nPASSWORD={u:senha}" << false;
        QTest::newRow("company not a number") << "SERVER NAME=%1\r\nDEFAULT COMPANY=abc" << true;
    }

    void connectionTextVariants()
    {
        QFETCH(QString, text);
        QFETCH(bool, connects);
        QCOMPARE(connect(text), connects ? 0 : 1);
        // The error text must be empty exactly when the connect succeeds, which also catches a
        // text left over from the row before.
        QCOMPARE(lastError().isEmpty(), connects);
    }

    void reconnectRule_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("connects"); // by the second call

        // {ana:nova}: ana's password, changed between the two calls.
        const QString a = QStringLiteral("SERVER NAME=%1\r\nUSER NAME={ana}\r\nPASSWORD={ana:senha}\r\n");
        QTest::newRow("other user") << a << "SERVER NAME=%1\r\nUSER NAME={bia}\r\nPASSWORD={bia:senha}\r\n" << 1;
        QTest::newRow("other password") << a << "SERVER NAME=%1\r\nUSER NAME={ana}\r\nPASSWORD={ana:nova}\r\n" << 1;
        QTest::newRow("same values, no company") << a << a << 0;
        // Blanks around a value and an empty company line do not count as a change, so the open
        // session is kept.
        QTest::newRow("same values apart from blanks")
            << a << "SERVER NAME= %1\r\nUSER NAME={ana} \r\nPASSWORD= {ana:senha}\r\nDEFAULT COMPANY=\r\n" << 0;
        // A text that names a company reconnects even when nothing differs, unlike the row without
        // one.
        QTest::newRow("same company again") << a + "DEFAULT COMPANY=3" << a + "DEFAULT COMPANY=3" << 1;
        QTest::newRow("company removed") << a + "DEFAULT COMPANY=3" << a << 1;
    }

    void reconnectRule()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, connects);

        QObject *connection = moduleObject(QStringLiteral("DBXConnection"));
        QVERIFY(connection);
        // Starts each row from another user's session, so the first text has to open a new one
        // whatever the previous row left. The spies are made afterwards and do not count this
        // connect.
        QCOMPARE(connect(QStringLiteral("SERVER NAME=%1\r\nUSER NAME={outro}\r\nPASSWORD={outro:senha}")), 0);
        // Only a plain QObject pointer is at hand, so the signals are named by text, and the
        // signature has to match the module's exactly.
        QSignalSpy opened(connection, SIGNAL(connected()));
        QSignalSpy statements(connection, SIGNAL(executed(QString)));
        QCOMPARE(connect(first), 0);
        QCOMPARE(opened.count(), 1);
        if (second.contains(QLatin1String("{ana:nova}"))) {
            m_db->changePassword(m_logins[QStringLiteral("ana")]);
            // From here on {ana:senha} yields the password now held in the login's entry, so the
            // second text differs from the first in that value only.
            second.replace(QStringLiteral("{ana:nova}"), QStringLiteral("{ana:senha}"));
        }
        QCOMPARE(connect(second), 0);
        QCOMPARE(opened.count(), 1 + connects);

        // Every connect ran the whole session set-up, in order (the role is enabled by
        // a function on SQLite, by SET ROLE on PostgreSQL).
        QStringList expected;
        // With one connect the list has three steps, with two it has six; a missing, extra or
        // misplaced step fails the comparison.
        for (int i = 0; i < opened.count(); ++i)
            expected << "set_role" << "set_nls_parameters" << "set_empresa";
        QCOMPARE(setUpSteps(statements), expected);
    }

    // Relies on the session that the slots before left open: the company is set by a single
    // statement, with no new connect.
    void setEmpresaRunsOnTheSession()
    {
        QObject *connection = moduleObject(QStringLiteral("DBXConnection"));
        QSignalSpy opened(connection, SIGNAL(connected()));
        QSignalSpy statements(connection, SIGNAL(executed(QString)));
        QCOMPARE(m_setEmpresa(5), 0);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(statements.count(), 1);
        QVERIFY(statements.at(0).at(0).toString().contains(QLatin1String("set_empresa")));
    }

    void modalRequestChecksTheServerClock_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("shown");

        // Three hours are 10800 seconds. That difference is still accepted in either direction,
        // and 10801 brings the warning.
        const int h3 = 3 * 3600;
        QTest::newRow("2:59 ahead") << h3 - 60 << true;
        QTest::newRow("2:59 behind") << -(h3 - 60) << true;
        QTest::newRow("3:00 ahead") << h3 << true;
        QTest::newRow("3:00 behind") << -h3 << true;
        QTest::newRow("3:00:01 ahead") << h3 + 1 << false;
        QTest::newRow("3:00:01 behind") << -(h3 + 1) << false;
        QTest::newRow("same time") << 0 << true;
    }

    void modalRequestChecksTheServerClock()
    {
        QFETCH(int, offset);
        QFETCH(bool, shown);
        QCOMPARE(connect(QStringLiteral("SERVER NAME=%1")), 0);
        setServerClockOffset(offset);

        ModalCloser closer;
        waitForFreshSecond();
        // The answer is 0 in both cases: a clock that is too far off is told to the user by a
        // message box and is not an error for the host.
        QCOMPARE(m_report(nullptr, 1), 0);
        // One window and no more: the warning replaces the report window and does not come before
        // it.
        QCOMPARE(closer.seen().size(), 1);
        const ModalSeen &seen = closer.seen().first();
        if (shown) {
            QCOMPARE(seen.className, QStringLiteral("TF_RMapeamentoCamaraResfriamentoV6"));
            QCOMPARE(seen.title, kCaption);
        } else {
            QCOMPARE(seen.className, QStringLiteral("QMessageBox"));
            QCOMPARE(seen.text, kClockWarning);
        }
        QVERIFY(!seen.widget); // destroyed before the call returned
        QVERIFY(visibleReportWindows().isEmpty());
    }

    void nonModalWindowsStayAndSkipTheClockCheck()
    {
        QCOMPARE(connect(QStringLiteral("SERVER NAME=%1")), 0);
        // Five hours is well past the limit of the modal request, so a clock check here would
        // bring up the warning and the closer would record it.
        setServerClockOffset(5 * 3600);
        ModalCloser closer;
        QCOMPARE(m_report(nullptr, 0), 0);
        QCOMPARE(m_report(nullptr, 0), 0);
        QVERIFY(closer.seen().isEmpty());

        const QList<QWidget *> windows = visibleReportWindows();
        // Each request opens a window of its own; the second does not bring back the first.
        QCOMPARE(windows.size(), 2);
        QVERIFY(windows[0] != windows[1]);
        for (QWidget *w : windows)
            m_modeless << w;

        // Closing one only hides it; it stays with the module.
        windows[0]->close();
        QCOMPARE(visibleReportWindows().size(), 1);
        QVERIFY(m_modeless[0]);
        setServerClockOffset(0);
    }

    void nonModalRequestStillNeedsTheServerClock()
    {
        QCOMPARE(connect(QStringLiteral("SERVER NAME=/nao/existe.db")), 1);
        QCOMPARE(m_report(nullptr, 0), 1);
        QVERIFY(!lastError().isEmpty());
        // This is the window left open by the slot before, so the failed request added none.
        QCOMPARE(visibleReportWindows().size(), 1);
    }

    void libExitReleasesTheModuleObjects()
    {
        QCOMPARE(connect(QStringLiteral("SERVER NAME=%1")), 0);
        QObject *connection = moduleObject(QStringLiteral("DBXConnection"));
        QSignalSpy closed(connection, SIGNAL(disconnected()));
        // The order counts too: the names are gathered as the objects die and compared with this
        // list as a whole.
        const QStringList released = {"F_PesquisaGlobal7", "F_PesquisaGlobal7Report", "Global_Library"};
        QStringList destroyed;
        for (const QString &name : released) {
            // destroyed is emitted while the QObject part still exists, so the object's name can
            // still be read.
            QObject::connect(moduleObject(name), &QObject::destroyed, this,
                             [&destroyed](QObject *o) { destroyed << o->objectName(); });
        }

        QCOMPARE(m_libExit(), 0);
        QCOMPARE(lastError(), QString());
        QCOMPARE(destroyed, released);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!moduleObject(QStringLiteral("Global_Library")));
        QVERIFY(m_modeless[0] && m_modeless[1]); // report windows stay until unload

        // LibExit works once. After it each of the four calls tried here answers 1, and the count
        // of visible windows shows that the refused report request opened nothing.
        QCOMPARE(m_libExit(), 1);
        QVERIFY(lastError().contains(QLatin1String("LibExit")));
        QCOMPARE(connect(QStringLiteral("SERVER NAME=%1")), 1);
        QVERIFY(lastError().contains(QLatin1String("finalizado")));
        QCOMPARE(m_setEmpresa(1), 1);
        QCOMPARE(m_report(nullptr, 0), 1);
        QCOMPARE(visibleReportWindows().size(), 1);
    }

    void unloadDestroysWhatIsLeft()
    {
        QCOMPARE(dlclose(m_lib), 0);
        m_lib = nullptr;
        // With RTLD_NOLOAD dlopen returns a handle only if the library is still in the process, so
        // null proves that it was really unloaded and not just released once.
        QVERIFY(!dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_NOLOAD));
        QVERIFY(!moduleApplication());
        // Both windows go at unload, the hidden one as well as the one still on screen.
        QVERIFY(!m_modeless[0] && !m_modeless[1]);
        QVERIFY(QCoreApplication::instance()); // the host's application is left alone
    }
};

// Creates the QApplication before the first slot runs, which is what makes this test a host with
// an application of its own.
QTEST_MAIN(tst_Exports)
#include "tst_exports.moc"
