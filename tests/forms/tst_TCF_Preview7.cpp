/*
 * Drives the report preview window as a user would, with mouse clicks, key presses and wheel
 * events, and checks the page shown, the scroll position, the zoom, the menu and the printed
 * output. Before every test row a new window is shown with a five-page sample report, and
 * afterwards it is destroyed, so no row inherits a page, zoom or focus from another. Most checks
 * use that shared window; tests of modal running, generation errors and the report form build
 * their own. Steps that must happen while a modal window blocks the test body run from timers or
 * from a dialog handler installed beforehand.
 */
#include "KeyScript.h"
#include "KeyWhileBusy.h"
#include "ModalAnswerer.h"
#include "PdfTools.h"
#include "SamplePages.h"
#include "base/Error.h"
#include "forms/PageViewer.h"
#include "forms/TCF_Preview7.h"
#include "forms/TCF_Print_Form7.h"
#include "forms/TNumEdit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <optional>

// Runs a test's steps once a window runs modally (it shows once its pages are made),
// and closes the window afterwards if the steps did not (a failed check returns early
// from the steps).
static void whileModal(QDialog *window, const std::function<void()> &steps)
{
    // The timer is a child of the window, so it cannot outlive the window pointer its handler
    // captures.
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, steps, poll] {
        // Every tick before the window is visible does nothing, so the steps wait for as long as
        // building the pages takes.
        if (!window->isVisible())
            return;
        // Stopping comes before the steps because they may process events themselves, for instance
        // while waiting for activation. A timer still running would then enter the steps a second
        // time.
        poll->stop();
        poll->deleteLater();
        steps();
        // Without this close a failed check in the steps would leave the window's modal loop
        // running, and the test that opened it would not get control back.
        if (window->isVisible())
            window->close();
    });
    // The timer needs an event loop, so it is started here and first ticks inside the modal loop
    // that the caller enters afterwards.
    poll->start(10);
}

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name without the ending, and init and cleanup surround each row.
class tst_TCF_Preview7 : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that cleanup can destroy the window even when a check has returned early
    // from the test.
    std::unique_ptr<TCF_Preview7> m_preview;
    int m_generated = 0;

    forms::PageViewer *viewer() const { return m_preview->ppViewer1; }
    QScrollBar *sv() const { return viewer()->verticalScrollBar(); }
    QScrollBar *sh() const { return viewer()->horizontalScrollBar(); }
    // Leaves the focus wherever the window puts it after a zoom change; zoomItems and pageBoxKeys
    // check that this is the page box. The item text must match an entry of the list exactly in
    // meaning, since findText gives -1 for an unknown text.
    void chooseZoom(const QString &item)
    {
        // As the user does it: the list moves to the item with a key, which fires the change.
        QComboBox *zoom = m_preview->AdrockComboBox1;
        const int index = zoom->findText(item);
        QVERIFY(index >= 0);
        zoom->setFocus();
        // Selects a neighbour first so that one arrow key lands on the wanted item. "Largura da
        // Página" at index 0 is reached from index 1 with Up, and "150%" at index 8 from index 7
        // with Down. This also guarantees a change when the item was already selected.
        zoom->setCurrentIndex(index == 0 ? 1 : index - 1);
        QTest::keyClick(zoom, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(zoom->currentText(), item);
    }

private Q_SLOTS:
    void init()
    {
        // The locale is set before the window is constructed, so that widgets which take the
        // default locale at creation get the Brazilian one.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_generated = 0;
        m_preview = std::make_unique<TCF_Preview7>();
        // The report is set before show, because the window makes its pages as part of being
        // shown.
        viewer()->setReport([this] {
            ++m_generated;
            return samplePages(5);
        });
        m_preview->show();
        QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));
    }
    void cleanup()
    {
        // The window goes first, while the locale it was built under is still the default.
        m_preview.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Runs a second window through Execute, which blocks until that window closes, so the checks
    // sit in the steps given to whileModal.
    void opensModallyOnPageOneAtPageWidth()
    {
        TCF_Preview7 preview;
        int generated = 0;
        // A failed check inside the steps returns from the lambda alone, and the steps might not
        // run at all. This flag, set near their end, lets the test body tell that they were
        // completed.
        bool checked = false;
        whileModal(&preview, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&preview));
            QVERIFY(preview.isModal());
            QVERIFY(preview.windowState() & Qt::WindowMaximized);
            QCOMPARE(preview.windowTitle(), QStringLiteral("Visualização"));
            // The window from init is open too, so this also shows that current() refers to the
            // one being executed.
            QCOMPARE(TCF_Preview7::current(), &preview);
            QCOMPARE(generated, 1);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(preview.NumEdit1->text(), QStringLiteral("1"));
            QVERIFY(preview.NumEdit1->hasFocus());
            QCOMPARE(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
            // Page-width mode is expected to leave 60 pixels of the viewport beside the page, give
            // or take one: a 1000-pixel viewport goes with a page of about 940 pixels. The waiting
            // check that follows measures this.
            QCOMPARE(preview.ppViewer1->zoomMode(), forms::PageViewer::ZoomMode::PageWidth);
            // The scroll bars settle after the window has taken its maximised size.
            QTRY_VERIFY(qAbs(preview.ppViewer1->viewport()->width() - preview.ppViewer1->pageRect().width() - 60) <= 1);
            QCOMPARE(preview.L_Status->text(), QStringLiteral("Página 1 de 5"));
            // Later entries into the page box generate nothing more.
            preview.AdrockComboBox1->setFocus();
            // The focus has to leave the box first, otherwise setFocus would be no new entry.
            preview.NumEdit1->setFocus();
            QCOMPARE(generated, 1);
            checked = true;
            // Closing through the button ends the modal loop, which lets Execute return to the
            // test body.
            QTest::mouseClick(preview.B_Sair, Qt::LeftButton);
        });
        preview.Execute([&] {
            ++generated;
            return samplePages(5);
        });
        QVERIFY(checked);
        QVERIFY(!preview.isVisible());
    }

    // Escape pressed while the pages are being built: the window does not open once
    // they are ready, whether the key went to the preview or to the window under it.
    void escapeWhileBuilding_data()
    {
        QTest::addColumn<bool>("toOwner");
        QTest::newRow("to the preview") << false;
        QTest::newRow("to the window under it") << true;
    }

    void escapeWhileBuilding()
    {
        QFETCH(bool, toOwner);
        QWidget owner;
        // The owner must be shown before the report runs, because windowHandle gives null for a
        // widget that has no native window yet.
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        TCF_Preview7 preview(&owner);
        // Declared outside the report function so that the key sender lives on after Execute, when
        // the test still asks whether the key was taken.
        std::unique_ptr<KeyWhileBusy> key;
        int generated = 0;
        bool forced = false;
        // A way out if Escape is ignored: the window would open and Execute would block. After ten
        // seconds this closes it and sets forced, which turns a hang into a failed check. With the
        // preview as context, the timer cannot fire once the preview is gone.
        QTimer::singleShot(10000, &preview, [&] {
            forced = true;
            preview.close();
        });
        preview.Execute([&] {
            ++generated;
            // Created inside the report function, so the key belongs to the time when the pages
            // are being built and not to the time before or after.
            key = std::make_unique<KeyWhileBusy>((toOwner ? &owner : static_cast<QWidget *>(&preview))->windowHandle(),
                                                 Qt::Key_Escape);
            return samplePages(3);
        });
        QVERIFY(!forced);
        // Escape does not cause a second build; the report function runs to its end once and its
        // pages are then not shown.
        QCOMPARE(generated, 1);
        QVERIFY(!preview.isVisible());
        QVERIFY(key);
        // Confirms that the key really arrived. Without it the test could pass for a window that
        // stayed closed for some other reason.
        QTRY_VERIFY(key->taken());
        // In the row that sends the key to the owner, Escape must cancel the preview and leave the
        // owner open.
        QVERIFY(owner.isVisible());
    }

    void toolbar()
    {
        QCOMPARE(m_preview->B_Sair->text(), QStringLiteral("&Sair"));
        QCOMPARE(m_preview->B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
        QCOMPARE(m_preview->B_Imprime->text(), QStringLiteral("&Imprime"));
        QCOMPARE(m_preview->B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
        QCOMPARE(m_preview->Label2->text(), QStringLiteral("Paginação"));
        QCOMPARE(m_preview->Label3->text(), QStringLiteral("Zoom"));
        QCOMPARE(m_preview->SpeedButton3->toolTip(), QStringLiteral("Primeira página"));
        QCOMPARE(m_preview->SpeedButton4->toolTip(), QStringLiteral("Página anterior"));
        QCOMPARE(m_preview->SpeedButton5->toolTip(), QStringLiteral("Próxima página"));
        QCOMPARE(m_preview->SpeedButton6->toolTip(), QStringLiteral("Última página"));
        QCOMPARE(m_preview->NumEdit1->toolTip(), QStringLiteral("Ir para a página ..."));
        // The cast matters because QCOMPARE wants both sides to have the same type.
        QCOMPARE(m_preview->NumEdit1->decimals(), quint8(0));
        QVERIFY(m_preview->NumEdit1->alignment() & Qt::AlignHCenter);
        QStringList items;
        for (int i = 0; i < m_preview->AdrockComboBox1->count(); ++i)
            items << m_preview->AdrockComboBox1->itemText(i);
        // The order counts as well as the texts, since the list is compared as a whole.
        QCOMPARE(items, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%",
                                     "75%", "100%", "150%"}));
        QStringList menu;
        // Each entry becomes its text, a space and its shortcut, and a separator becomes "-", so
        // one comparison covers texts, shortcuts, order and grouping.
        for (QAction *action : m_preview->PopupMenu1->actions())
            menu << (action->isSeparator() ? QStringLiteral("-") : action->text() + " " + action->shortcut().toString());
        QCOMPARE(menu, (QStringList{"Imprime Ctrl+P", "-", "Ir para página ... Ctrl+G", "Zoom Ctrl+Z", "-", "Sair Esc"}));
    }

    void pagingUpdatesThePageBox_data()
    {
        QTest::addColumn<int>("start");
        // The action is a small notation read by the test. "type:" is followed by characters to
        // type, "ctrl:" by End or Home, and anything else is the object name of a tool button to
        // click.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("page");
        QTest::newRow("next button") << 1 << "SpeedButton5" << 2;
        QTest::newRow("previous button") << 3 << "SpeedButton4" << 2;
        QTest::newRow("first button") << 3 << "SpeedButton3" << 1;
        QTest::newRow("last button") << 1 << "SpeedButton6" << 5;
        QTest::newRow("next on the last page") << 5 << "SpeedButton5" << 5;
        QTest::newRow("typed number and Enter") << 1 << "type:3\r" << 3;
        QTest::newRow("typed number and leaving the box") << 1 << "type:4\t" << 4;
        // Numbers outside the report go to the nearest page: with five pages, 99 shows page 5 and
        // 0 shows page 1.
        QTest::newRow("number beyond the last page") << 2 << "type:99\r" << 5;
        QTest::newRow("page zero") << 3 << "type:0\r" << 1;
        // The minus sign is typed after the digit. Expecting page 1 shows that the sign counts, as
        // a plain 2 would show page 2.
        QTest::newRow("negative number") << 3 << "type:2-\r" << 1;
        QTest::newRow("Ctrl+End") << 1 << "ctrl:End" << 5;
        QTest::newRow("Ctrl+Home") << 4 << "ctrl:Home" << 1;
    }

    void pagingUpdatesThePageBox()
    {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, page);
        TNumEdit *box = m_preview->NumEdit1;
        box->setFocus();
        viewer()->gotoPage(start);
        // The box follows a page change made in the viewer even while it holds the focus.
        QCOMPARE(box->value(), double(start));
        if (action.startsWith(QStringLiteral("type:"))) {
            box->selectAll();
            // Skips the five characters of "type:". Tab is sent as a real key click so that the
            // focus leaves the box, which is what must apply the number in that row.
            for (const QChar c : action.mid(5)) {
                if (c == u'\t')
                    QTest::keyClick(box, Qt::Key_Tab);
                else
                    typeKeys(box, QString(c));
            }
        } else if (action.startsWith(QStringLiteral("ctrl:"))) {
            QTest::keyClick(box, action.endsWith(QStringLiteral("End")) ? Qt::Key_End : Qt::Key_Home,
                            Qt::ControlModifier);
        } else {
            // The lookup goes by object name, so renaming a button in the window breaks these
            // rows.
            QTest::mouseClick(m_preview->findChild<QToolButton *>(action), Qt::LeftButton);
        }
        // Viewer, page box and status text must agree after every action, including those that end
        // on the page they started from.
        QCOMPARE(viewer()->absolutePageNo(), page);
        QCOMPARE(box->value(), double(page));
        QCOMPARE(m_preview->L_Status->text(), QStringLiteral("Página %1 de 5").arg(page));
    }

    void pageBoxKeys_data()
    {
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<int>("start");
        // Tells whether the page is scrolled to its bottom or its top before the key is pressed.
        QTest::addColumn<bool>("fromBottom");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        // The expected scroll position in words, which pageBoxKeys translates into scroll bar
        // values. An unlisted wording fails the test.
        QTest::addColumn<QString>("position");
        // Stored as int because QFETCH requires the exact type of the column.
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        QTest::newRow("Page Down at the bottom: top of the next page")
            << "Largura da Página" << 3 << true << int(Qt::Key_PageDown) << none << 4 << "top";
        QTest::newRow("Page Up at the top: bottom of the previous page")
            << "Largura da Página" << 3 << false << int(Qt::Key_PageUp) << none << 2 << "bottom";
        QTest::newRow("Page Up at the top of the first page stays")
            << "Largura da Página" << 1 << false << int(Qt::Key_PageUp) << none << 1 << "top";
        QTest::newRow("Page Down at the bottom of the last page stays")
            << "Largura da Página" << 5 << true << int(Qt::Key_PageDown) << none << 5 << "bottom";
        QTest::newRow("Page Down within a page scrolls") << "150%" << 3 << false << int(Qt::Key_PageDown) << none << 3
                                                         << "10 steps down";
        QTest::newRow("Page Up within a page scrolls") << "150%" << 3 << true << int(Qt::Key_PageUp) << none << 3
                                                       << "10 steps up";
        QTest::newRow("End alone scrolls to the bottom") << "150%" << 3 << false << int(Qt::Key_End) << none << 3
                                                         << "bottom";
        QTest::newRow("Ctrl+Shift+End only scrolls")
            << "150%" << 3 << false << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::ShiftModifier) << 3 << "bottom";
        // Unlike End alone, Ctrl+End changes the page, and it arrives at the top of the last page
        // and not at its bottom.
        QTest::newRow("Ctrl+End shows the last page") << "150%" << 3 << false << int(Qt::Key_End) << ctrl << 5 << "top";
        QTest::newRow("Home alone scrolls to the top") << "150%" << 3 << true << int(Qt::Key_Home) << none << 3 << "top";
        QTest::newRow("Down scrolls one step") << "150%" << 3 << false << int(Qt::Key_Down) << none << 3
                                               << "one step down";
        QTest::newRow("Up scrolls one step") << "150%" << 3 << true << int(Qt::Key_Up) << none << 3 << "one step up";
        QTest::newRow("Right scrolls sideways") << "150%" << 3 << false << int(Qt::Key_Right) << none << 3
                                                << "one step right";
    }

    void pageBoxKeys()
    {
        QFETCH(QString, zoom);
        QFETCH(int, start);
        QFETCH(bool, fromBottom);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QFETCH(QString, position);
        // The zoom comes first because it changes the scroll ranges; setting it after the
        // scrolling would spoil the starting position. It also brings the focus to the page box,
        // which receives the key.
        chooseZoom(zoom);
        TNumEdit *box = m_preview->NumEdit1;
        QVERIFY(box->hasFocus());
        viewer()->gotoPage(start);
        // At 150% the range must exceed ten steps. On a shorter range the bar would stop at its
        // end, and a move of ten steps could not be measured.
        QVERIFY(sv()->maximum() > 10 * sv()->singleStep() || zoom != QStringLiteral("150%"));
        // With an empty range top and bottom are the same value, and the position checks would
        // prove nothing.
        QVERIFY(sv()->maximum() > 0);
        sv()->setValue(fromBottom ? sv()->maximum() : 0);
        // Read back from the bar after placing it, so that the expected value starts from where
        // the bar really stands.
        const int before = sv()->value();
        const int step = sv()->singleStep();
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(viewer()->absolutePageNo(), page);
        QCOMPARE(box->value(), double(page));
        // Vertical moves are relative to the starting value: with a step of 20, "10 steps down"
        // from 0 expects 200. The sideways move is compared with a single step outright, as the
        // horizontal bar is expected to start at 0.
        if (position == QStringLiteral("top"))
            QCOMPARE(sv()->value(), 0);
        else if (position == QStringLiteral("bottom"))
            QCOMPARE(sv()->value(), sv()->maximum());
        else if (position == QStringLiteral("10 steps down"))
            QCOMPARE(sv()->value(), before + 10 * step);
        else if (position == QStringLiteral("10 steps up"))
            QCOMPARE(sv()->value(), before - 10 * step);
        else if (position == QStringLiteral("one step down"))
            QCOMPARE(sv()->value(), before + step);
        else if (position == QStringLiteral("one step up"))
            QCOMPARE(sv()->value(), before - step);
        else if (position == QStringLiteral("one step right"))
            QCOMPARE(sh()->value(), sh()->singleStep());
        else
            QFAIL("unknown position");
    }

    // A click on the page leaves the keys turning the pages, wherever the focus was;
    // the wheel goes on through the pages too.
    void keysAndWheelAfterAClickOnThePage_data()
    {
        QTest::addColumn<bool>("fromZoomList");
        QTest::newRow("focus in the page box") << false;
        QTest::newRow("focus in the zoom list") << true;
    }

    void keysAndWheelAfterAClickOnThePage()
    {
        QFETCH(bool, fromZoomList);
        if (fromZoomList)
            m_preview->AdrockComboBox1->setFocus();
        QWidget *page = viewer()->widget();
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        // The test does not fix which widget has the focus after the click, just that one inside
        // this window has it. The keys then go to that widget.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->window(), m_preview.get());
        // Page Down first scrolls within the page and turns it at the bottom, so the number of
        // presses depends on the window height. The limit of 100 ends the loop if the page never
        // turns, and the next check then fails.
        for (int i = 0; i < 100 && viewer()->absolutePageNo() == 1; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QCOMPARE(sv()->value(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(viewer()->absolutePageNo(), 5);
        QCOMPARE(m_preview->NumEdit1->value(), 5.0);

        // Sends one wheel event straight to the viewport. A delta of 120 is one notch of an
        // ordinary wheel, positive for up; the pixel delta is left empty so that the angle alone
        // counts.
        const auto wheel = [this, page](int delta) {
            QWheelEvent event(QPointF(10, 10), page->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewer()->viewport(), &event);
        };
        // The wheel turns the page at an edge, so the bar is put at the top before wheeling up.
        sv()->setValue(0);
        wheel(120); // up, at the top of page 5: the bottom of page 4
        QCOMPARE(viewer()->absolutePageNo(), 4);
        QCOMPARE(sv()->value(), sv()->maximum());
        wheel(-120); // down, at the bottom of page 4: the top of page 5
        QCOMPARE(viewer()->absolutePageNo(), 5);
        QCOMPARE(sv()->value(), 0);
    }

    void pageBoxTakesWholeNumbersOnly()
    {
        TNumEdit *box = m_preview->NumEdit1;
        QVERIFY(box->hasFocus());
        // Has to exist before the typing whose beeps it counts.
        BeepCounter beep;
        box->selectAll();
        typeKeys(box, QStringLiteral("2,.3"));
        QCOMPARE(box->text(), QStringLiteral("23"));
        // Comma and point are both refused with a beep, while the digits on either side are kept:
        // "2,.3" becomes "23".
        QCOMPARE(beep.count(), 2);
        // Enter goes to the page, and the box itself still refuses the character.
        typeKeys(box, QStringLiteral("\b\r"));
        // Backspace shortens "23" to "2", so Enter goes to page 2. The refused Enter raises the
        // count from 2 to 3.
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QCOMPARE(beep.count(), 3);
        QVERIFY(box->hasFocus());
    }

    void pageNumberBeyond32BitsGivesTheConversionError()
    {
        // Installed before the typing, because the error message is modal and would otherwise wait
        // for an answer.
        ModalAnswerer answerer;
        TNumEdit *box = m_preview->NumEdit1;
        // Starting on page 2 makes the result clear: a number limited to the report would lead to
        // page 5, as 99 does, while a failed conversion must leave page 2.
        viewer()->gotoPage(2);
        box->selectAll();
        typeKeys(box, QStringLiteral("99999999999\r"));
        QCOMPARE(answerer.texts(), QStringList{"'99999999999' não é um valor inteiro válido"});
        QVERIFY(m_preview->isVisible());
        QCOMPARE(viewer()->absolutePageNo(), 2);
    }

    void zoomItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("percent"); // 0: a fitting mode
        QTest::newRow("page width") << "Largura da Página" << 0;
        QTest::newRow("whole page") << "Página Inteira" << 0;
        // "Tamanho Normal" is expected to be the same as 100%, a percentage and not a fitting
        // mode.
        QTest::newRow("normal size") << "Tamanho Normal" << 100;
        QTest::newRow("10%") << "10%" << 10;
        QTest::newRow("25%") << "25%" << 25;
        QTest::newRow("50%") << "50%" << 50;
        QTest::newRow("75%") << "75%" << 75;
        QTest::newRow("100%") << "100%" << 100;
        QTest::newRow("150%") << "150%" << 150;
    }

    void zoomItems()
    {
        QFETCH(QString, item);
        QFETCH(int, percent);
        // Page 2 is chosen so that a zoom change which fell back to the first page would be
        // noticed.
        viewer()->gotoPage(2);
        chooseZoom(item);
        QVERIFY(m_preview->NumEdit1->hasFocus());
        QCOMPARE(viewer()->absolutePageNo(), 2);
        const QSize view = viewer()->viewport()->size();
        const QRect page = viewer()->pageRect();
        if (percent > 0) {
            QCOMPARE(viewer()->zoomMode(), forms::PageViewer::ZoomMode::Percentage);
            QCOMPARE(viewer()->zoomPercentage(), double(percent));
            // A4 landscape is 297 mm wide: 1122.5 pixels at 96 dots per inch.
            QCOMPARE(page.width(), qCeil(297 / 25.4 * 96 * percent / 100));
        } else if (item == QStringLiteral("Página Inteira")) {
            QCOMPARE(viewer()->zoomMode(), forms::PageViewer::ZoomMode::WholePage);
            QVERIFY(page.width() + 60 <= view.width() + 1 && page.height() + 60 <= view.height() + 1);
            // The line before shows that the page fits; this one shows that it is as large as
            // possible, with at least one direction filled to within a pixel. Without it a tiny
            // page would pass.
            QVERIFY(page.width() + 60 >= view.width() - 1 || page.height() + 60 >= view.height() - 1);
            QCOMPARE(sv()->maximum(), 0);
        } else {
            QCOMPARE(viewer()->zoomMode(), forms::PageViewer::ZoomMode::PageWidth);
            QVERIFY(qAbs(view.width() - page.width() - 60) <= 1);
        }
    }

    void pageWidthFollowsTheWindowSize()
    {
        m_preview->resize(1200, 700);
        // Waits because the new window size reaches the viewport through the event loop.
        QTRY_VERIFY(qAbs(viewer()->viewport()->width() - viewer()->pageRect().width() - 60) <= 1);
        const int wide = viewer()->pageRect().width();
        m_preview->resize(700, 500);
        // The smaller page is the sign that the second resize has arrived. The old fit already
        // satisfies the margin check, so waiting on that check could end too early.
        QTRY_VERIFY(viewer()->pageRect().width() < wide);
        QVERIFY(qAbs(viewer()->viewport()->width() - viewer()->pageRect().width() - 60) <= 1);
    }

    void menuOpensOnTheWindow()
    {
        QWidget *page = viewer()->viewport();
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(50, 50), page->mapToGlobal(QPoint(50, 50)));
        // The menu must open without a blocking loop: an event handler that waited for the menu to
        // close would keep this call from returning.
        QApplication::sendEvent(page, &request);
        QTRY_VERIFY(m_preview->PopupMenu1->isVisible());
        m_preview->PopupMenu1->close();
    }

    void menuShortcuts()
    {
        QVERIFY(m_preview->NumEdit1->hasFocus());
        QTest::keyClick(m_preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(m_preview->AdrockComboBox1->hasFocus());
        // Ctrl+G is pressed while the zoom list has the focus, which shows that the shortcut works
        // from there and not just from the page box.
        QTest::keyClick(m_preview->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(m_preview->NumEdit1->hasFocus());

        ModalAnswerer answerer;
        int dialogs = 0;
        // Rejecting the dialog ends its modal loop without printing; the counter shows that Ctrl+P
        // opened it exactly once.
        answerer.setDialogHandler([&](QDialog *dialog) {
            QVERIFY(qobject_cast<QPrintDialog *>(dialog));
            ++dialogs;
            dialog->reject();
        });
        QTest::keyClick(m_preview->NumEdit1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(dialogs, 1);
        QVERIFY(m_preview->isVisible());
        m_preview->activateWindow(); // the offscreen platform has no window manager to do it
        QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));

        // Escape comes last because it closes the window that the other shortcuts need.
        QTest::keyClick(m_preview->NumEdit1, Qt::Key_Escape);
        QVERIFY(!m_preview->isVisible());
    }

    // The print dialog starts from the report's paper, which its printer properties
    // show: a landscape report reads "Paisagem" there, as it prints.
    void printDialogStartsFromTheReportsOrientation()
    {
        // Stays empty when no print dialog appears, which keeps that case apart from a wrong
        // orientation.
        std::optional<QPageLayout::Orientation> orientation;
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *dialog) {
            // The orientation is copied out while the dialog is still open, as the printer is
            // reached through it.
            if (auto *print = qobject_cast<QPrintDialog *>(dialog))
                orientation = print->printer()->pageLayout().orientation();
            dialog->reject();
        });
        QTest::mouseClick(m_preview->B_Imprime, Qt::LeftButton);
        QVERIFY(orientation.has_value());
        QCOMPARE(*orientation, QPageLayout::Landscape);
    }

    void printsTheChosenPagesThroughThePrintDialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("impresso.pdf"));
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *dialog) {
            // The user prints to a PDF file, pages 2 to 3.
            const auto choose = [&] {
                // The fields are found by the object names that Qt's own print dialog gives them,
                // so these lookups depend on the Qt version and platform in use.
                auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
                auto *range = dialog->findChild<QRadioButton *>(QStringLiteral("printRange"));
                auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
                auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
                QVERIFY(file && range && from && to);
                // The page range can be chosen only if the window offers one to the dialog.
                QVERIFY(range->isEnabled());
                file->setText(path);
                range->setChecked(true);
                from->setValue(2);
                to->setValue(3);
                dialog->accept();
            };
            // A failed check returns from choose alone, with the dialog still open; the rejection
            // after it then ends the modal loop so that the test can finish.
            choose();
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(m_preview->B_Imprime, Qt::LeftButton);
        // Printing must finish without any message that the answerer counts.
        QCOMPARE(answerer.count(), 0);
        const QStringList texts = pdftools::pageTexts(path);
        // Exactly the two chosen pages are in the file, and their texts keep the total of the
        // whole report: "Página 2 de 5", not "1 de 2".
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.at(0).contains(QStringLiteral("Página 2 de 5")), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("Página 3 de 5")), qPrintable(texts.at(1)));
    }

    void generationErrorIsShownAndTheWindowStaysOpen()
    {
        ModalAnswerer answerer;
        TCF_Preview7 preview;
        // The return type is written out because a lambda that just throws would otherwise be
        // taken to return void.
        preview.ppViewer1->setReport([]() -> reporting::PageModel {
            throw base::Error(base::Error::Kind::Database, QStringLiteral("ORA-01013: user requested cancel of current operation"));
        });
        preview.show();
        // Waits because the error may be reported only after show has returned. The text must be
        // that of the error, with nothing added.
        QTRY_COMPARE(answerer.texts(), QStringList{"ORA-01013: user requested cancel of current operation"});
        QVERIFY(preview.isVisible());
        QVERIFY(!preview.ppViewer1->isGenerated());
        // Page number 0 stands for having no page at all, as pages count from 1.
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 0);
    }

    void reportFormPreviewReleasesTheWindow()
    {
        TCF_Print_Form7 form;
        // A QPointer becomes null when its window is destroyed, which is how the test observes the
        // release.
        QPointer<TCF_Preview7> shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &form, [&] {
            // The form creates the window inside Preview, so there is no window to hand to
            // whileModal beforehand; the timer looks for it through current().
            if (!TCF_Preview7::current() || !TCF_Preview7::current()->isVisible())
                return;
            poll.stop();
            shown = TCF_Preview7::current();
            QVERIFY(shown->parent() == nullptr);
            // Two pages tell this window from the one made by init, whose report has five.
            QCOMPARE(shown->ppViewer1->pageCount(), 2);
            shown->close();
        });
        poll.start(10);
        form.Preview(&form, [] { return samplePages(2); });
        QVERIFY(shown);
        QVERIFY(!shown->isVisible());
        // The window is first hidden and then destroyed, possibly by a later event, so the check
        // keeps processing events until the pointer is null.
        QTRY_VERIFY(!shown);
    }

    // Not a check: writes the picture of the window that the README shows, when
    // R08_PREVIEW_SCREENSHOT names the file (scripts/preview-screenshot.sh).
    void screenshot()
    {
        const QString path = qEnvironmentVariable("R08_PREVIEW_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("R08_PREVIEW_SCREENSHOT not set");
        m_preview->resize(941, 658);
        viewer()->gotoPage(2);
        // The picture is taken only once the window has the requested size.
        QTRY_COMPARE(m_preview->size(), QSize(941, 658));
        QVERIFY(m_preview->grab().save(path));
    }
};

// Supplies main with a QApplication and runs the slots. The moc file is included because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_TCF_Preview7)
#include "tst_TCF_Preview7.moc"
