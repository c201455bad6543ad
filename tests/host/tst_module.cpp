#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "host/Module.h"
#include "session/TGlobal_Library.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// A host's own translator: one text of its own, nothing of Qt's.
class HostTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return qstrcmp(context, "Host") == 0 && qstrcmp(sourceText, "Report") == 0 ? QStringLiteral("Relatório")
                                                                                  : QString();
    }
    bool isEmpty() const override { return false; }
};

// Shows a print dialog as the module's print command does and reads back its title
// and the caption of its cancel button while it is on screen.
QStringList shownPrintDialog()
{
    QStringList seen;
    ModalAnswerer answerer;
    answerer.setDialogHandler([&](QDialog *dialog) {
        seen << dialog->windowTitle();
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            seen << buttons->button(QDialogButtonBox::Cancel)->text();
        dialog->reject();
    });
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.exec();
    return seen;
}

} // namespace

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

    // The report window the last request opened, while it is shown.
    static QWidget *shownReportWindow()
    {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("F_RMapeamentoCamaraResfriamentoV6") && w->isVisible())
                window = w;
        }
        return window;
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
        QCOMPARE(&session::Global_Library(), m_module->globalLibrary());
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

    // The report window opens in the middle of the screen, not at the corner where
    // the module's hidden owner stands, with no minimise or maximise button.
    void theReportWindowOpensCentred()
    {
        dbSync(QStringLiteral("SERVER NAME=%1"));
        m_module->Ex_F_RMapeamentoCamaraResfriamentoV6(false);
        QWidget *window = shownReportWindow();
        QVERIFY(window);
        const QPoint centre = window->screen()->availableGeometry().center();
        QVERIFY2((window->frameGeometry().center() - centre).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(window->x()).arg(window->y())));
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // Qt's own dialogs speak Portuguese while the module is loaded; a host's
    // translator stays, and the module takes its own away at unload.
    void qtDialogsSpeakPortuguese()
    {
        m_module.reset();
        const QStringList english = shownPrintDialog();
        QCOMPARE(english, QStringList({QStringLiteral("Print"), QStringLiteral("Cancel")}));

        HostTranslator host;
        QCoreApplication::installTranslator(&host);
        const auto removeHost = qScopeGuard([&] { QCoreApplication::removeTranslator(&host); });
        m_module = std::make_unique<host::Module>();
        QCOMPARE(shownPrintDialog(), QStringList({QStringLiteral("Imprimir"), QStringLiteral("Cancelar")}));
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(QCoreApplication::translate("Host", "Report"), QStringLiteral("Relatório"));

        m_module.reset();
        QCOMPARE(shownPrintDialog(), english);
        QCOMPARE(QCoreApplication::translate("Host", "Report"), QStringLiteral("Relatório"));
    }

    // A report window left open stays after LibExit, but nothing can be started in
    // it: the connection and the lookup dialog it reads through are gone.
    void libExitDisablesTheWindowsLeftOpen()
    {
        dbSync(QStringLiteral("SERVER NAME=%1"));
        m_module->Ex_F_RMapeamentoCamaraResfriamentoV6(false);
        QWidget *window = shownReportWindow();
        QVERIFY(window && window->isEnabled());
        m_module->LibExit();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isEnabled());
    }
};

QTEST_MAIN(tst_Module)
#include "tst_module.moc"
