/*
 * Drives a form with real key events and checks its template look, how Enter and Ctrl+Enter act in
 * different controls, and when exit handlers run. Every test and every data row gets a fresh form
 * with four controls, built in init and destroyed in cleanup, so nothing carries over between
 * them. The focus checks rely on init having waited for the window to become active. The last two
 * tests call static functions on a small data set instead and compare the flags of its fields
 * afterwards.
 */
#include "KeyScript.h"
#include "ModalAnswerer.h"
#include "base/Error.h"
#include "forms/TCF_Global_Form7.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using data::ProviderFlag;
using data::ProviderFlags;

// Lets the flags, and lists of them, travel through the test tables as QVariants.
Q_DECLARE_METATYPE(data::ProviderFlags)

class tst_TCF_Global_Form7 : public QObject
{
    Q_OBJECT

private:
    // Owns the controls below through Qt's parent links. The plain pointers dangle once cleanup
    // resets the form, until init assigns them again.
    std::unique_ptr<TCF_Global_Form7> m_form;
    QLineEdit *m_first = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_last = nullptr;
    QStandardItemModel *m_model = nullptr;

    // Finds a control by its object name, which is how the data rows refer to controls. An unknown
    // name gives null.
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }

    // A and B keep their default flags, while C is also hidden, so a test can tell replaced flags
    // from added ones. All three start as required, which makes a cleared requirement visible.
    static data::DataSet threeFields()
    {
        data::DataSet ds;
        QVector<data::FieldDef> fields(3);
        fields[0].name = QStringLiteral("A");
        fields[1].name = QStringLiteral("B");
        fields[2].name = QStringLiteral("C");
        fields[2].providerFlags = ProviderFlag::InUpdate | ProviderFlag::InWhere | ProviderFlag::Hidden;
        for (auto &f : fields)
            f.required = true;
        ds.setFields(fields);
        ds.finishLoad();
        return ds;
    }

private Q_SLOTS:
    // The order of creation is the tab order in Qt: first, memo, grid, last. The Enter tests
    // depend on it, so a new control placed between these changes their expected targets.
    void init()
    {
        m_form = std::make_unique<TCF_Global_Form7>();
        m_first = new QLineEdit(m_form.get());
        m_first->setObjectName(QStringLiteral("first"));
        m_first->setGeometry(10, 50, 100, 22);
        m_memo = new QPlainTextEdit(m_form.get());
        m_memo->setObjectName(QStringLiteral("memo"));
        m_memo->setGeometry(10, 80, 100, 60);
        m_grid = new QTableView(m_form.get());
        m_grid->setObjectName(QStringLiteral("grid"));
        m_grid->setGeometry(120, 50, 300, 120);
        m_model = new QStandardItemModel(2, 3, m_grid);
        m_grid->setModel(m_model);
        m_last = new QLineEdit(m_form.get());
        m_last->setObjectName(QStringLiteral("last"));
        m_last->setGeometry(10, 150, 100, 22);
        m_form->show();
        // QApplication::focusWidget() reports a control only while its window is active, so
        // without this wait the focus checks could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void templateWindow()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("<Inserir um Título>"));
        QCOMPARE(m_form->size(), QSize(615, 335));
        QCOMPARE(m_form->Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
        QCOMPARE(m_form->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(m_form->ToolBar1->geometry(), QRect(0, 5, 615, 30));
        // QRect::bottom() is top + height - 1, so a panel 37 pixels high ends at 36: the bevel
        // sits on the panel's last row.
        QCOMPARE(m_form->Bevel_Panel->geometry().bottom(), 36);
        QCOMPARE(m_form->font().pointSize(), 8);

        // Centred on the screen, asking for the close box and system menu only.
        const QPoint centre = m_form->screen()->availableGeometry().center();
        // Within the window frame's few pixels, which are known only once it is shown.
        QVERIFY2((m_form->frameGeometry().center() - centre).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(m_form->x()).arg(m_form->y())));
        const Qt::WindowFlags flags = m_form->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // The mask joins both hints, so a single one of them being set is enough to fail.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void enterMovesToTheNextTabStop_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("key");
        QTest::newRow("text box") << "first" << "memo" << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << "first" << "memo" << int(Qt::Key_Enter);
        QTest::newRow("multi-line box gets no new line") << "memo" << "grid" << int(Qt::Key_Return);
        // The last control in the tab order leads back to the first one.
        QTest::newRow("wraps from the last control") << "last" << "first" << int(Qt::Key_Return);
    }

    void enterMovesToTheNextTabStop()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, key);
        control(from)->setFocus();
        // Qt reports the Enter key of the keypad with KeypadModifier, so the event carries it here
        // too. A form that accepts only unmodified keys would fail this row.
        QTest::keyClick(control(from), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), control(to));
        // Catches a key that moved the focus but also reached the multi-line box as a line break.
        QCOMPARE(m_memo->toPlainText(), QString());
    }

    // Enter moves on, so Ctrl+Enter is how a person starts a new line in a multi-line
    // box; a one-line box gets nothing from it.
    void ctrlEnterStartsANewLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        // The keypad variant carries two modifiers at once, so a test for exactly ControlModifier
        // would miss it.
        QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
    }

    void ctrlEnterStartsANewLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        m_memo->setFocus();
        QTest::keyClicks(m_memo, QStringLiteral("3"));
        QTest::keyClick(m_memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::keyClicks(m_memo, QStringLiteral("4"));
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("3\n4"));
        QCOMPARE(QApplication::focusWidget(), m_memo);
        // A selection is replaced by the new line, as typing replaces it.
        QTest::keyClick(m_memo, Qt::Key_Left, Qt::ShiftModifier);
        // Shift+Left has selected the "4", so "3\n4" becomes "3\n" plus a new line, "3\n\n".
        QTest::keyClick(m_memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("3\n\n"));
        // Plain Enter still moves on.
        QTest::keyClick(m_memo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_grid);
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("3\n\n"));

        m_first->setFocus();
        QTest::keyClicks(m_first, QStringLiteral("3"));
        // The one-line box neither changes its text nor loses the focus, so Ctrl+Enter must not be
        // treated as plain Enter there.
        QTest::keyClick(m_first, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_first->text(), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), m_first);
    }

    // Starts in row 1, column 1 of a grid with three columns. The first Enter goes to column 2,
    // the last; the second wraps to column 0 of the same row instead of going down a row or
    // leaving the grid.
    void enterInAGridMovesTheColumnAndReachesTheGrid()
    {
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_model->index(1, 1));
        QSignalSpy activated(m_grid, &QAbstractItemView::activated);
        QTest::keyClick(m_grid, Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), m_model->index(1, 2));
        QCOMPARE(QApplication::focusWidget(), m_grid);
        // The grid must still get the key itself: it emits activated once, although the form also
        // moves the column.
        QCOMPARE(activated.count(), 1);
        QTest::keyClick(m_grid, Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), m_model->index(1, 0));
        QCOMPARE(QApplication::focusWidget(), m_grid);
    }

    void otherKeysAreTheControls()
    {
        m_first->setFocus();
        QTest::keyClicks(m_first, QStringLiteral("ab"));
        // Escape must neither close the window nor clear the box, which the checks below confirm
        // after Tab has moved on.
        QTest::keyClick(m_first, Qt::Key_Escape);
        QTest::keyClick(m_first, Qt::Key_Tab);
        QCOMPARE(m_first->text(), QStringLiteral("ab"));
        QVERIFY(m_form->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_memo);
        QTest::keyClick(m_memo, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), m_memo);
    }

    void exitHandlerRunsWhenTheFocusMovesOn()
    {
        QStringList log;
        // The handler receives the control being left, so the log shows both that it ran and for
        // which control.
        m_form->setOnExit(m_first, [&](QObject *sender) { log << sender->objectName(); });
        m_first->setFocus();
        QTest::keyClick(m_first, Qt::Key_Tab);
        QCOMPARE(log, QStringList{QStringLiteral("first")});

        // The window losing its activation is no exit.
        m_first->setFocus();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Still the one entry from the Tab press above.
        QCOMPARE(log.size(), 1);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        // clearActiveControl runs it too, and throws its error to the caller.
        m_form->setOnExit(m_first, [](QObject *) { throw base::Error(QStringLiteral("Valor inválido")); });
        // Activating the form again has given the focus back to the box. clearActiveControl needs
        // that, as it runs the handler of the control that holds the focus.
        QCOMPARE(QApplication::focusWidget(), m_first);
        try {
            m_form->clearActiveControl();
            // Reached only when nothing was thrown.
            QFAIL("the exit handler's error must reach the caller");
        } catch (const base::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Valor inválido"));
        }
        // The error does not hold the focus back: by the time it reaches the caller, the form
        // itself has the focus.
        QCOMPARE(QApplication::focusWidget(), m_form.get());

        // Moving on by the keyboard shows the error in the standard box.
        ModalAnswerer answerer;
        // The call above left the focus on the form, so it has to return to the box before Enter
        // can leave it again. This time no caller can catch the error, since it arises while a key
        // event is handled.
        m_first->setFocus();
        QTest::keyClick(m_first, Qt::Key_Return);
        // Comparing whole lists also proves that the box came up once and not twice.
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral("Valor inválido")});
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
    }

    void setFlagField_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<ProviderFlags>>("flags");
        QTest::addColumn<QList<bool>>("required");
        QTest::addColumn<QString>("error");
        const ProviderFlags updateWhere = ProviderFlag::InUpdate | ProviderFlag::InWhere;
        const ProviderFlags c = updateWhere | ProviderFlag::Hidden;
        QTest::newRow("empty list") << QStringList{} << QList<ProviderFlags>{updateWhere, updateWhere, c}
                                    << QList<bool>{true, true, true} << QString();
        // The given flags replace the old ones, so C loses Hidden, and a named field is no longer
        // required. B is not named and keeps everything.
        QTest::newRow("names regardless of case")
            << QStringList{"a", "C"} << QList<ProviderFlags>{ProviderFlag::InKey, updateWhere, ProviderFlag::InKey}
            << QList<bool>{false, true, false} << QString();
        // Names are handled in order: B is already changed when X raises the error, and it stays
        // changed, while C is never reached.
        QTest::newRow("unknown name stops there")
            << QStringList{"B", "X", "C"} << QList<ProviderFlags>{updateWhere, ProviderFlag::InKey, c}
            << QList<bool>{true, false, true} << QStringLiteral("Campo 'X' não encontrado.");
    }

    void setFlagField()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<ProviderFlags>, flags);
        QFETCH(QList<bool>, required);
        QFETCH(QString, error);
        data::DataSet ds = threeFields();
        QString raised;
        try {
            TCF_Global_Form7::SetFlagField(ds, names, ProviderFlag::InKey);
        } catch (const base::Error &e) {
            raised = e.message();
        }
        // With no error thrown, raised stays empty and matches the rows that expect none. The
        // fields are checked either way, so a partial change after an error is covered too.
        QCOMPARE(raised, error);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ds.field(i).providerFlags, flags.at(i));
            QCOMPARE(ds.field(i).required, required.at(i));
        }
    }

    void setFlagKey_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<ProviderFlags>>("flags");
        const ProviderFlags updateWhere = ProviderFlag::InUpdate | ProviderFlag::InWhere;
        const ProviderFlags key = updateWhere | ProviderFlag::InKey;
        const ProviderFlags c = updateWhere | ProviderFlag::Hidden;
        // An empty list changes nothing; the other fields lose InWhere only when a list has names
        // in it.
        QTest::newRow("empty list") << QStringList{} << QList<ProviderFlags>{updateWhere, updateWhere, c};
        // B becomes the key and keeps InWhere. The others lose just that flag, so C is still
        // hidden.
        QTest::newRow("one key") << QStringList{"B"}
                                 << QList<ProviderFlags>{ProviderFlag::InUpdate, key, ProviderFlag::InUpdate | ProviderFlag::Hidden};
        // A key field is given a fixed set of flags instead of having InKey added, so Hidden
        // disappears from C.
        QTest::newRow("replaces every flag of the key") << QStringList{"C"}
                                                        << QList<ProviderFlags>{ProviderFlag::InUpdate, ProviderFlag::InUpdate, key};
        // Names are compared exactly here, unlike in SetFlagField. "b" finds no field and raises
        // no error, yet the list is not empty, so all three fields lose InWhere.
        QTest::newRow("letter case differs: no key") << QStringList{"b"}
                                                     << QList<ProviderFlags>{ProviderFlag::InUpdate, ProviderFlag::InUpdate,
                                                                             ProviderFlag::InUpdate | ProviderFlag::Hidden};
        QTest::newRow("several keys make a composite key") << QStringList{"A", "B"}
                                                           << QList<ProviderFlags>{key, key, ProviderFlag::InUpdate | ProviderFlag::Hidden};
    }

    void setFlagKey()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<ProviderFlags>, flags);
        data::DataSet ds = threeFields();
        TCF_Global_Form7::SetFlagKey(ds, keys);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ds.field(i).providerFlags, flags.at(i));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(tst_TCF_Global_Form7)
#include "tst_TCF_Global_Form7.moc"
