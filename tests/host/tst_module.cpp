#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "database/TGlobal_Library.h"
#include "host/Module.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

// The module's operations seen from inside: what DBSyncXE and SetEmpresa leave on the
// connection and in the database session.
class tst_Module : public QObject
{
    Q_OBJECT

private:
    data::Connection &connection() const { return *m_module->globalLibrary()->DBXConnection; }
    // Connects with the text templ, %1 standing for the test database. A text that
    // names no user gets the test user's lines after its own (a server asks for them).
    void dbSync(const QString &templ) const
    {
        QString text = QString(templ).replace(QStringLiteral("%1"), m_db->database());
        if (!text.contains(QLatin1String("USER NAME"), Qt::CaseInsensitive))
            text += QStringLiteral("\r\nUSER NAME=%1\r\nPASSWORD=%2").arg(m_db->userName(), m_db->password());
        m_module->DBSyncXE(text.toLocal8Bit());
    }
    double company() const
    {
        data::Query q(connection());
        q.add(QStringLiteral("SELECT voran.pkg_voran.get_empresa() AS empresa FROM dual"));
        return q.open().value(QStringLiteral("empresa")).toDouble();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<host::Module> m_module;

private Q_SLOTS:
    void initTestCase()
    {
        useTestSettings();
        m_db = std::make_unique<TestDatabase>();
        m_db->createReferenceSchema();
    }
    void init() { m_module = std::make_unique<host::Module>(); }
    void cleanup() { m_module.reset(); }

    void loadDoesNotConnect()
    {
        QVERIFY(!connection().isOpen());
        QCOMPARE(&database::Global_Library(), m_module->globalLibrary());
    }

    void connectionTextSetsTheConnection()
    {
        const TestDatabase::Login ana = m_db->createLogin(QStringLiteral("ana"));
        dbSync(QStringLiteral("user name= %2 \r\nSERVER NAME=%1\nserver name=/outro.db\rPASSWORD=%3\r\n"
                              "Default Company= 7 ")
                   .replace(QStringLiteral("%2"), ana.name)
                   .replace(QStringLiteral("%3"), ana.password));
        QVERIFY(connection().isOpen());
        QCOMPARE(connection().database(), m_db->database());
        QCOMPARE(connection().userName(), ana.name);
        QCOMPARE(connection().param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral(" 7 "));
        QCOMPARE(company(), 7.0);
    }

    // A line whose name only folds to a known one ("ſ", the long s) is some other line.
    void namesCompareInAsciiLetterCaseOnly()
    {
        dbSync(QStringLiteral("ſERVER NAME=/outro.db\r\nuſer name=intruso\r\nserver name=%1\r\n"
                              "User Name=@user\r\nPASSWORD=@password\r\n")
                   .replace(QStringLiteral("@user"), m_db->userName())
                   .replace(QStringLiteral("@password"), m_db->password()));
        QVERIFY(connection().isOpen());
        QCOMPARE(connection().database(), m_db->database());
        QCOMPARE(connection().userName(), m_db->userName());
    }

    void defaultCompany_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("expected");

        QTest::newRow("absent") << "" << 0.0;
        QTest::newRow("empty") << "DEFAULT COMPANY=" << 0.0;
        QTest::newRow("3") << "DEFAULT COMPANY=3" << 3.0;
        QTest::newRow("not a number") << "DEFAULT COMPANY=três" << 0.0;
        QTest::newRow("group separator") << "DEFAULT COMPANY=1,000" << 0.0;
    }

    void defaultCompany()
    {
        QFETCH(QString, line);
        QFETCH(double, expected);
        dbSync(QStringLiteral("SERVER NAME=%1\r\n") + line);
        QCOMPARE(company(), expected);
    }

    void reconnectInstallsTheDefaultCompanyAgain()
    {
        dbSync(QStringLiteral("SERVER NAME=%1\r\nDEFAULT COMPANY=3"));
        m_module->SetEmpresa(5);
        QCOMPARE(company(), 5.0);
        dbSync(QStringLiteral("SERVER NAME=%1\r\nDEFAULT COMPANY=3"));
        QCOMPARE(company(), 3.0);

        // With nothing changed the session, and its company, stay.
        m_module->SetEmpresa(5);
        dbSync(QStringLiteral("SERVER NAME=%1"));
        dbSync(QStringLiteral("SERVER NAME=%1"));
        QCOMPARE(company(), 0.0); // the removal of the company was a change
        m_module->SetEmpresa(5);
        dbSync(QStringLiteral("SERVER NAME=%1"));
        QCOMPARE(company(), 5.0);
    }

    void setEmpresaConnectsFirstWhenClosed()
    {
        dbSync(QStringLiteral("SERVER NAME=%1\r\nDEFAULT COMPANY=3"));
        connection().close();
        QSignalSpy opened(&connection(), &data::Connection::connected);
        QSignalSpy statements(&connection(), &data::Connection::executed);
        m_module->SetEmpresa(5);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(setUpSteps(statements), QStringList({"set_role", "set_nls_parameters", "set_empresa", "set_empresa"}));
        QCOMPARE(company(), 5.0);
        QCOMPARE(connection().param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("3"));
    }

    // A report window left open stays after LibExit, but nothing can be started in
    // it: the connection and the lookup dialog it reads through are gone.
    void libExitDisablesTheWindowsLeftOpen()
    {
        dbSync(QStringLiteral("SERVER NAME=%1"));
        m_module->Ex_F_RMapeamentoCamaraResfriamentoV6(false);
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("F_RMapeamentoCamaraResfriamentoV6") && w->isVisible())
                window = w;
        }
        QVERIFY(window && window->isEnabled());
        m_module->LibExit();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isEnabled());
    }
};

QTEST_MAIN(tst_Module)
#include "tst_module.moc"
