/*
 * Drives the report window with real mouse clicks and triggered menu actions and checks what
 * reaches its two commands. A small subclass writes the name of the sender it is handed into a log
 * and then runs an optional command, so a test can make that command nest or throw. A fresh form
 * with a focused line edit is built before a test function runs, and the edit supplies the exit
 * handler that a click has to get past first. Message boxes are watched through ModalAnswerer,
 * whose count and texts show whether an error was displayed.
 */
#include "ModalAnswerer.h"
#include "base/Error.h"
#include "forms/TCF_Print_Form7.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

// A report window as a descendant writes it: one command serves both buttons.
class ReportForm : public TCF_Print_Form7
{
public:
    using TCF_Print_Form7::TCF_Print_Form7;
    QStringList log;
    std::function<void(QObject *)> command;

protected:
    void B_VisualizaClick(QObject *Sender) override
    {
        // Logged before the command runs, so a command that throws still leaves its entry behind.
        log << Sender->objectName();
        if (command)
            command(Sender);
    }
    // Passes the original sender on, so a print request is logged as "B_Imprime" although the
    // preview handler does the work.
    void B_ImprimeClick(QObject *Sender) override { B_VisualizaClick(Sender); }
};

class tst_TCF_Print_Form7 : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReportForm> m_form;
    // A child of the form and deleted with it; init() assigns it anew after building the next
    // form.
    QLineEdit *m_edit = nullptr;

    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

private Q_SLOTS:
    void init()
    {
        m_form = std::make_unique<ReportForm>();
        m_edit = new QLineEdit(m_form.get());
        m_edit->setObjectName(QStringLiteral("edit"));
        m_edit->setGeometry(10, 60, 100, 22);
        m_form->show();
        // Focus is given only inside an active window, so the exit handler tests depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_edit->setFocus();
    }
    void cleanup() { m_form.reset(); }

    void template_()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Relatorio"));
        QCOMPARE(m_form->size(), QSize(481, 199));
        QVERIFY(!(m_form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<QToolButton *> buttons{m_form->B_Visualiza, m_form->B_Imprime, m_form->B_Sair};
        const QStringList captions{"&Visualiza", "&Imprime", "&Sair"};
        const QStringList hints{"Exibir o relatório em vídeo", "Imprimir o relatório", "Fechar a janela"};
        int x = 0;
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), captions[i]);
            QCOMPARE(buttons[i]->toolTip(), hints[i]);
            QCOMPARE(buttons[i]->size(), QSize(65, 26));
            QCOMPARE(buttons[i]->focusPolicy(), Qt::NoFocus);
            QVERIFY(buttons[i]->font().bold());
            // x holds the left edge of the previous button, so the strict comparison proves the
            // order from left to right. It starts at 0, and the exact offset of the first button,
            // 5, is checked after the loop.
            QVERIFY(buttons[i]->geometry().x() > x);
            x = buttons[i]->geometry().x();
        }
        QCOMPARE(m_form->B_Visualiza->geometry().x(), 5);
        const QList<QAction *> items = m_form->Print_PopupMenu->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), QStringLiteral("&Visualiza"));
        QCOMPARE(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
        QCOMPARE(items[1]->text(), QStringLiteral("&Imprime"));
        QCOMPARE(items[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->text(), QStringLiteral("&Sair"));
        QCOMPARE(items[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
    }

    void unattachedMenuShortcutsDoNothing()
    {
        QTest::keyClick(m_edit, Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(m_edit, Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(m_form->log.isEmpty());
        QVERIFY(m_form->isVisible());
    }

    void commandReceivesTheButton_data()
    {
        // source is the object name of what gets operated, sender the name the command must see.
        // The menu rows differ in the two: triggering Visualiza1 has to arrive as B_Visualiza.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sender");
        QTest::newRow("preview button") << "B_Visualiza" << "B_Visualiza";
        QTest::newRow("print button") << "B_Imprime" << "B_Imprime";
        QTest::newRow("preview menu item") << "Visualiza1" << "B_Visualiza";
        QTest::newRow("print menu item") << "Imprime1" << "B_Imprime";
    }

    void commandReceivesTheButton()
    {
        QFETCH(QString, source);
        QFETCH(QString, sender);
        ModalAnswerer answerer;
        // The lookup is by type as well as name, so a menu item's name finds no QToolButton and
        // falls through to the action. trigger() fires the action without opening the menu.
        if (auto *button = m_form->findChild<QToolButton *>(source))
            click(button);
        else
            m_form->findChild<QAction *>(source)->trigger();
        QCOMPARE(m_form->log, QStringList{sender});
        QCOMPARE(answerer.count(), 0);
    }

    void secondCommandWhileOneRunsIsRefusedSilently()
    {
        ModalAnswerer answerer;
        int depth = 0;
        m_form->command = [&](QObject *) {
            // If a nested command did get through, it would stop here instead of opening another
            // loop, and the extra log entry would fail the test.
            if (++depth > 1)
                return;
            // The command lets events through, as a modal preview does.
            QEventLoop loop;
            // The zero timer fires once loop.exec() is running, so all three attempts happen while
            // the first command is still on the stack. quit() then lets that command return.
            QTimer::singleShot(0, &loop, [&] {
                click(m_form->B_Visualiza);
                click(m_form->B_Imprime);
                m_form->Visualiza1->trigger();
                loop.quit();
            });
            loop.exec();
        };
        click(m_form->B_Visualiza);
        QCOMPARE(m_form->log, QStringList{"B_Visualiza"});
        QCOMPARE(answerer.count(), 0);

        // With the first command finished, the form must accept again. depth goes from 1 to 2
        // here, so the command returns at once and opens no loop.
        click(m_form->B_Imprime);
        QCOMPARE(m_form->log, (QStringList{"B_Visualiza", "B_Imprime"}));
    }

    void exitHandlerRunsBeforeTheCommand()
    {
        // The buttons have Qt::NoFocus, so a click by itself would leave the edit focused. The
        // form has to take the focus away before it calls the command, which is what puts "exit
        // edit" first in the log.
        m_form->setOnExit(m_edit, [&](QObject *sender) { m_form->log << "exit " + sender->objectName(); });
        click(m_form->B_Visualiza);
        QCOMPARE(m_form->log, (QStringList{"exit edit", "B_Visualiza"}));
        QVERIFY(!m_edit->hasFocus());
    }

    void failingExitHandlerStopsTheCommand()
    {
        ModalAnswerer answerer;
        // The handler stays installed and throws whenever it runs, so the second click below gets
        // through only if the edit is not left a second time.
        m_form->setOnExit(m_edit, [](QObject *) { throw base::Error(QStringLiteral("'12a' não é um valor inteiro válido")); });
        click(m_form->B_Visualiza);
        QCOMPARE(answerer.texts(), QStringList{"'12a' não é um valor inteiro válido"});
        QVERIFY(m_form->log.isEmpty());
        // The busy flag was not touched: the next command runs.
        click(m_form->B_Visualiza);
        QCOMPARE(m_form->log, QStringList{"B_Visualiza"});
    }

    void failingCommandIsShownAndTheNextOneRuns()
    {
        ModalAnswerer answerer;
        m_form->command = [](QObject *) { throw base::Error(base::Error::Kind::Database, QStringLiteral("ORA-00942: table or view does not exist")); };
        click(m_form->B_Visualiza);
        QCOMPARE(answerer.texts(), QStringList{"ORA-00942: table or view does not exist"});
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        QVERIFY(m_form->isVisible());
        // From here a click just logs. The final count of 1 shows that the second command raised
        // no further box.
        m_form->command = nullptr;
        click(m_form->B_Imprime);
        QCOMPARE(m_form->log, (QStringList{"B_Visualiza", "B_Imprime"}));
        QCOMPARE(answerer.count(), 1);
    }

    void placeholdersDoNothing()
    {
        ModalAnswerer answerer;
        // Uses the base class directly, whose two commands are not overridden here: clicking must
        // neither close the window nor show a message.
        TCF_Print_Form7 form;
        form.show();
        click(form.B_Visualiza);
        click(form.B_Imprime);
        QVERIFY(form.isVisible());
        QCOMPARE(answerer.count(), 0);
    }

    void closeCommands_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("button") << false;
        QTest::newRow("menu item") << true;
    }

    void closeCommands()
    {
        QFETCH(bool, byMenu);
        if (byMenu)
            m_form->Sair1->trigger();
        else
            click(m_form->B_Sair);
        // Closing must only hide the form, since m_form still owns it and cleanup() deletes it.
        QVERIFY(!m_form->isVisible());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(tst_TCF_Print_Form7)
#include "tst_TCF_Print_Form7.moc"
