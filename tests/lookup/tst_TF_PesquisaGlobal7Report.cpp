/*
 * Drives the lookup dialog through its own widgets and checks the codes it answers, the rows it
 * lists, the messages it shows and how it is drawn. A typical test fills parametrosPesquisa, hands
 * the user's actions to a WhenModal object and then calls Open(), which returns once those actions
 * have closed the dialog. The order matters: the actions must be in place before Open(), and the
 * parameters must be filled again for each showing, because Open() resets them. Expected rows come
 * from the small item table in kFixture, and the helpers at the end of the class read the grid and
 * tick its rows.
 */
#include "LookupTestSupport.h"
#include "TestDatabase.h"
#include "lookup/TF_PesquisaGlobal7Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Rows in the order the statements give them; Nome of 7 is null; 4 and 6 are inactive.
const char *const kFixture =
    "CREATE TABLE item (codigo INTEGER, nome VARCHAR(60), grupo VARCHAR(20), ativo INTEGER, ordem INTEGER);\n"
    "INSERT INTO item VALUES (1, 'AÇÃO', 'A', 1, 1);\n"
    "INSERT INTO item VALUES (2, 'ação', 'A', 1, 2);\n"
    "INSERT INTO item VALUES (3, 'O''Brien', 'B', 1, 3);\n"
    "INSERT INTO item VALUES (4, 'Taxa 50%', 'B', 0, 4);\n"
    "INSERT INTO item VALUES (5, 'Lote_7', 'C', 1, 5);\n"
    "INSERT INTO item VALUES (6, 'Lote 7', 'C', 0, 6);\n"
    "INSERT INTO item VALUES (7, NULL, 'C', 1, 7);\n"
    "INSERT INTO item VALUES (8, 'Lote 8', 'C', 1, 8);\n";

// Quoted aliases keep the titles the same on every engine; the active flag is
// left unquoted, as the module's callers write it.
const QString kWithActive =
    QStringLiteral("select 0 \"SEL\", i.codigo \"Codigo\", i.nome \"Nome\", i.ativo from item i order by i.ordem");
// Without an active column there is nothing to filter on, so the inactive codes 4 and 6 are listed
// too. The full list in these tests is therefore 1, 2, 3, 4, 5, 6, 8: seven rows, with code 7 left
// out by the search on its null Nome.
const QString kWithoutActive =
    QStringLiteral("select 0 \"SEL\", i.codigo \"Codigo\", i.nome \"Nome\" from item i order by i.ordem");

} // namespace

// QObject has to stay the first base, because moc requires it. The dialog and the connection used
// below, m_dialog and m_conn, come from the fixture base. Qt Test runs each private slot as a
// test, and a slot whose name ends in _data supplies the rows for the test of the same name.
class tst_TF_PesquisaGlobal7Report : public QObject, protected LookupFixture<TF_PesquisaGlobal7Report>
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and again before each data row, so a table of fourteen
    // rows sets up fourteen times.
    void init() { setUp(kFixture); }
    void cleanup() { tearDown(); }

    // The kept word searches while the dialog is shown: one row then waits for
    // the user, and OK returns it unticked. A search the user starts closes the
    // dialog at once on a single row.
    void oneRowSearchesAndTheKeptWord()
    {
        useMultipleSelection(kWithoutActive);
        // Open() does not return while the dialog is up, so the user's part has to be handed over
        // beforehand as a lambda.
        WhenModal typeAndSearch(m_dialog.get(), [&] {
            // The showing has already searched with an empty word. Code 7 is missing although no
            // word was typed.
            QCOMPARE(codesShown(), numbers({1, 2, 3, 4, 5, 6, 8}));
            QTest::keyClicks(wordBox(), QStringLiteral("o'bri"));
            QTest::keyClick(wordBox(), Qt::Key_Return);
        });
        // The answer is 3 without any tick: a search started by the user that finds a single row
        // both picks it and closes the dialog.
        QCOMPARE(m_dialog->Open(), std::optional<QStringList>(numbers({3})));

        // The previous Open() reset the parameters, so they are set again. The word box still
        // holds "o'bri", which the search of this second showing uses.
        useMultipleSelection(kWithoutActive);
        StatementCounter runs(*m_conn, QStringLiteral("from item i"));
        // Recorded inside the lambda and checked after Open(), since a dialog that closed by
        // itself would give the same answer, 3.
        bool waited = false;
        WhenModal confirm(m_dialog.get(), [&] {
            waited = m_dialog->isVisible();
            QCOMPARE(codesShown(), numbers({3}));
            QCOMPARE(wordBox()->text(), QStringLiteral("o'bri"));
            QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
        });
        QCOMPARE(m_dialog->Open(), std::optional<QStringList>(numbers({3})));
        QVERIFY(waited);
        // Once for the columns, twice for the search of the showing.
        QCOMPARE(runs.count, 3);
    }

    void cancelAnswersNothingAndResetsTheParameters_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << 0;
        QTest::newRow("Cancela") << 1;
        QTest::newRow("window closed") << 2;
        QTest::newRow("Escape in the word box") << 3;
    }
    void cancelAnswersNothingAndResetsTheParameters()
    {
        // Each way of leaving has to give the same result, so the data row picks just the gesture
        // and the checks below are shared.
        QFETCH(int, how);
        useMultipleSelection(kWithActive);
        // Field 1 and operator 4 differ from the values expected afterwards, 2 and 3. Had the
        // defaults been used here, a reset that did nothing would go unnoticed.
        m_dialog->parametrosPesquisa.DefaultField = 1;
        m_dialog->parametrosPesquisa.DefaultOperator = 4;
        WhenModal cancel(m_dialog.get(), [&] {
            if (how == 0)
                QTest::keyClick(grid(), Qt::Key_Escape);
            else if (how == 1)
                QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
            else if (how == 2)
                m_dialog->close();
            else
                QTest::keyClick(wordBox(), Qt::Key_Escape);
        });
        // Cancelling gives no value at all, which a caller can tell apart from an empty list.
        QCOMPARE(m_dialog->Open(), std::nullopt);
        // Open() resets the parameters in place on the dialog. They are read after it has
        // returned, when the values for the next caller must already be back.
        const TParametrosPesquisa &p = m_dialog->parametrosPesquisa;
        QCOMPARE(p.Sql, QString());
        QCOMPARE(p.utilizaMultiplasSelecao, false);
        QCOMPARE(p.nomeCampoAtivo, QString());
        QCOMPARE(p.DefaultField, 2);
        QCOMPARE(p.DefaultOperator, 3);
        QCOMPARE(p.ResultField, 1);
        QCOMPARE(p.Style, pgWordSearch);
    }

    void okWithNothingTickedAnswersAnEmptyList()
    {
        useMultipleSelection(kWithActive);
        WhenModal ok(m_dialog.get(), [&] { QTest::keyClick(grid(), Qt::Key_Return); });
        const auto answer = m_dialog->Open();
        // Confirming without ticks is still an answer: the optional holds a value and that value
        // is an empty list. Checking has_value() first also keeps the dereference on the next line
        // valid.
        QVERIFY(answer.has_value());
        QCOMPARE(*answer, QStringList());
        QCOMPARE(m_dialog->parametrosPesquisa.Sql, QString());
    }

    // Ticks with the keyboard, then a double click ticks its row and confirms;
    // the answer follows the statement's order, not the order of ticking.
    void doubleClickTicksAndConfirms()
    {
        useMultipleSelection(kWithoutActive);
        WhenModal tickAndDoubleClick(m_dialog.get(), [&] {
            // Row numbers are positions in the grid and start at 0. Position 6 is the seventh row
            // shown, which is code 8 because code 7 is missing.
            tick(6);
            // Position 1 is code 2. The click goes to the viewport because item views receive
            // mouse events there, and cellCentre gives its point in viewport coordinates.
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(1, 2));
        });
        // Code 8 was ticked first, yet 2 comes first in the answer.
        QCOMPARE(m_dialog->Open(), std::optional<QStringList>(numbers({2, 8})));
    }

    void doubleClickOnAnEmptyGridDoesNothing()
    {
        useMultipleSelection(kWithoutActive);
        bool stillOpen = false;
        WhenModal act(m_dialog.get(), [&] {
            QTest::keyClicks(wordBox(), QStringLiteral("nada disso"));
            QTest::keyClick(wordBox(), Qt::Key_Return);
            QCOMPARE(codesShown(), QStringList());
            // With no rows there is no index to take a cell rectangle from, so a fixed point near
            // the top left of the viewport is clicked.
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
            // Read before the Escape below. The nullopt from Open() alone would not show which of
            // the two gestures closed the dialog.
            stillOpen = m_dialog->isVisible();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        QCOMPARE(m_dialog->Open(), std::nullopt);
        QVERIFY(stillOpen);
    }

    // Select all, clear all and invert touch every row and keep the current one;
    // a new search reads the rows again and drops every tick.
    void selectionButtons()
    {
        useMultipleSelection(kWithoutActive);
        WhenModal act(m_dialog.get(), [&] {
            // The current row is moved off the first one, so that a button which rebuilt the grid
            // and went back to row 0 would be noticed.
            grid()->setCurrentIndex(grid()->model()->index(2, 0));
            QTest::mouseClick(child<QToolButton>("b_SelecionarTodos"), Qt::LeftButton);
            QCOMPARE(ticked(), numbers({1, 2, 3, 4, 5, 6, 8}));
            QCOMPARE(grid()->currentIndex().row(), 2);
            QTest::mouseClick(child<QToolButton>("b_DesmarcarTodos"), Qt::LeftButton);
            QCOMPARE(ticked(), QStringList());
            // Positions 1 and 6 are codes 2 and 8, so inverting leaves 1, 3, 4, 5 and 6 ticked.
            tick(1);
            tick(6);
            QTest::mouseClick(child<QToolButton>("b_InverterSelecao"), Qt::LeftButton);
            QCOMPARE(ticked(), numbers({1, 3, 4, 5, 6}));
            // Everything is ticked again first, so the empty list after F3 can come only from the
            // new search.
            QTest::mouseClick(child<QToolButton>("b_SelecionarTodos"), Qt::LeftButton);
            QTest::keyClick(grid(), Qt::Key_F3);
            QCOMPARE(ticked(), QStringList());
            QVERIFY(grid()->hasFocus());
            // Position 3 is code 4. Inverting ticks the other six rows, and Return on the grid
            // answers them: 1, 2, 3, 5, 6, 8.
            tick(3);
            QTest::mouseClick(child<QToolButton>("b_InverterSelecao"), Qt::LeftButton);
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        QCOMPARE(m_dialog->Open(), std::optional<QStringList>(numbers({1, 2, 3, 5, 6, 8})));
    }

    // The selection buttons answer keys of their own, named in their hints, wherever
    // the focus is.
    void selectionKeys_data()
    {
        // The last column holds the codes expected to be ticked after the key. The test ticks
        // codes 2 and 8 beforehand, so selecting gives seven codes, clearing gives none and
        // inverting gives 1, 3, 4, 5, 6.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("fromTheGrid");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("select all, word box") << "b_SelecionarTodos" << "Selecionar Todos (Ctrl+T)"
                                              << QKeySequence(Qt::CTRL | Qt::Key_T) << false
                                              << numbers({1, 2, 3, 4, 5, 6, 8});
        QTest::newRow("select all, grid") << "b_SelecionarTodos" << "Selecionar Todos (Ctrl+T)"
                                          << QKeySequence(Qt::CTRL | Qt::Key_T) << true << numbers({1, 2, 3, 4, 5, 6, 8});
        QTest::newRow("clear all, word box") << "b_DesmarcarTodos" << "Desmarcar Todos (Ctrl+D)"
                                             << QKeySequence(Qt::CTRL | Qt::Key_D) << false << QStringList();
        QTest::newRow("invert, grid") << "b_InverterSelecao" << "Inverter Seleção (Ctrl+I)"
                                      << QKeySequence(Qt::CTRL | Qt::Key_I) << true << numbers({1, 3, 4, 5, 6});
        QTest::newRow("invert, word box") << "b_InverterSelecao" << "Inverter Seleção (Ctrl+I)"
                                          << QKeySequence(Qt::CTRL | Qt::Key_I) << false << numbers({1, 3, 4, 5, 6});
    }

    void selectionKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        QFETCH(QKeySequence, key);
        QFETCH(bool, fromTheGrid);
        // This local hides the member function of the same name, which is why the lambda has to
        // write this->ticked().
        QFETCH(QStringList, ticked);
        QCOMPARE(child<QToolButton>(qPrintable(button))->toolTip(), hint);
        useMultipleSelection(kWithoutActive);
        QStringList seen;
        QString wordAfter;
        WhenModal act(m_dialog.get(), [&] {
            // Ticking moves the focus to the grid, so it must come before the focus is placed for
            // the key.
            tick(1);
            tick(6);
            QWidget *focus = fromTheGrid ? static_cast<QWidget *>(grid()) : wordBox();
            focus->setFocus();
            // Changing the text does not search by itself, so the ticks survive. The letter is
            // there to show that a shortcut pressed in the word box neither edits nor clears it.
            wordBox()->setText(QStringLiteral("x"));
            QTest::keySequence(focus, key);
            // The results are copied out and compared after Open(). A failing QCOMPARE in here
            // would return from the lambda before the Escape that closes the dialog.
            seen = this->ticked();
            wordAfter = wordBox()->text();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        // Without this check a lambda that was not called would leave the lists empty, and the row
        // that clears the ticks would match by accident.
        QVERIFY(act.ran());
        QCOMPARE(seen, ticked);
        QCOMPARE(wordAfter, QStringLiteral("x"));
    }

    // The dialog as a person sees it: the letter-case captions whole inside the
    // window, a tick that reads on the highlighted row as on any other, and a
    // "Localizar" that looks disabled while it is.
    void dialogFitsAndShowsItsState()
    {
        useMultipleSelection(kWithoutActive);
        // The start value -1 cannot be a pixel count, so a measurement that did not happen is not
        // mistaken for the 0 expected of the disabled button.
        int navyWhileDisabled = -1, navyWhileEnabled = -1;
        QList<int> tickPixels; // ticked highlighted, unticked highlighted, ticked plain
        WhenModal act(m_dialog.get(), [&] {
            QCOMPARE(m_dialog->size(), QSize(526, 380));
            for (const char *name : {"RadioMaiuscula", "RadioMinuscula", "RadioIdentico"}) {
                auto *radio = child<QRadioButton>(name);
                // sizeHint is the room the caption needs in the current font and style, so a
                // smaller widget would cut the text.
                QVERIFY2(radio->width() >= radio->sizeHint().width(), name);
                QVERIFY2(radio->height() >= radio->sizeHint().height(), name);
                // The radio's position is relative to its parent and has to be mapped before it is
                // compared with the dialog. The parent is checked separately below, because a
                // child is clipped by its parent even when it lies inside the window.
                const QRect inDialog(radio->mapTo(m_dialog.get(), QPoint()), radio->size());
                QVERIFY2(m_dialog->rect().contains(inDialog), name);
                QVERIFY2(radio->parentWidget()->rect().contains(radio->geometry()), name);
            }
            QVERIFY(wordBox()->width() >= 120);

            auto *localiza = child<QToolButton>("B_Localiza");
            // The button follows the word box: an empty word disables it and any letter enables
            // it. The same button is therefore grabbed in both states without a search being run.
            wordBox()->clear();
            navyWhileDisabled = navyPixels(localiza->grab().toImage());
            wordBox()->setText(QStringLiteral("a"));
            navyWhileEnabled = navyPixels(localiza->grab().toImage());

            // Rows 0 and 2 are ticked and row 1 is not. Moving the current row to 0 gives the
            // ticked highlighted case; moving it to 1 gives the unticked highlighted case and
            // leaves row 2 ticked and plain.
            tick(0);
            tick(2);
            // Column 1 is made current rather than the tick cell, so a focus frame on the measured
            // cell cannot add to its pixels.
            grid()->setCurrentIndex(grid()->model()->index(0, 1));
            tickPixels << blackPixels(0);
            grid()->setCurrentIndex(grid()->model()->index(1, 1));
            tickPixels << blackPixels(1) << blackPixels(2);
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        QVERIFY(act.ran());
        QCOMPARE(navyWhileDisabled, 0);
        QVERIFY(navyWhileEnabled > 0);
        QCOMPARE(tickPixels.size(), 3);
        // More than four near-black pixels count as a tick. The exact number depends on the style
        // and the scale, so it is printed on failure instead of being compared.
        QVERIFY2(tickPixels[0] > 4, qPrintable(QString::number(tickPixels[0])));
        QCOMPARE(tickPixels[1], 0);
        QVERIFY2(tickPixels[2] > 4, qPrintable(QString::number(tickPixels[2])));
    }

    // The active boxes: at least one must be ticked; their searches never close
    // the dialog on one row; inactive rows are listed in red.
    void activeFilter()
    {
        useMultipleSelection(kWithActive);
        // Set before Open() so that the showing already searches for it. The matches are codes 5,
        // 6 and 8, of which 6 is inactive.
        wordBox()->setText(QStringLiteral("Lote"));
        MessageBoxes messages;
        QStringList inactiveColour, activeColour;
        WhenModal act(m_dialog.get(), [&] {
            QVERIFY(!child<QWidget>("pnlAtivo")->isHidden());
            QCOMPARE(codesShown(), numbers({5, 8}));
            // The dialog opens with the active box ticked and the inactive one not. Each click
            // below searches at once: both boxes give 5, 6, 8 and the inactive box alone gives 6.
            QTest::mouseClick(child<QCheckBox>("chkInativos"), Qt::LeftButton);
            QCOMPARE(codesShown(), numbers({5, 6, 8}));
            QTest::mouseClick(child<QCheckBox>("chkAtivos"), Qt::LeftButton);
            QCOMPARE(codesShown(), numbers({6}));
            // One row is left at this point, which would have closed the dialog after a search
            // started from the word box.
            QVERIFY(m_dialog->isVisible());
            QCOMPARE(messages.texts, QStringList());
            // Both unticked: the message, and the rows stay.
            QTest::mouseClick(child<QCheckBox>("chkInativos"), Qt::LeftButton);
            QCOMPARE(messages.texts, QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
            QCOMPARE(messages.icons.value(0), QMessageBox::Information);
            QCOMPARE(codesShown(), numbers({6}));
            QTest::mouseClick(child<QCheckBox>("chkAtivos"), Qt::LeftButton);
            QCOMPARE(codesShown(), numbers({5, 8}));
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        QCOMPARE(m_dialog->Open(), std::nullopt);
        QVERIFY(act.ran());
    }

    void selectedAndInactiveRowsAreColoured()
    {
        useMultipleSelection(kWithActive);
        wordBox()->setText(QStringLiteral("Lote"));
        WhenModal act(m_dialog.get(), [&] {
            // Listing both kinds gives 5, 6 and 8, so row 0 is the selected one, row 1 the
            // inactive one and row 2 a plain active row to compare with.
            QTest::mouseClick(child<QCheckBox>("chkInativos"), Qt::LeftButton);
            QCOMPARE(codesShown(), numbers({5, 6, 8}));
            const QImage image = grid()->viewport()->grab().toImage();
            // Cell rectangles are in logical pixels and the grabbed image is in device pixels. At
            // a ratio of 2 the point (10, 5) is read at (20, 10).
            const qreal ratio = image.devicePixelRatio();
            auto pixels = [&](int row) {
                const QRect r = grid()->visualRect(grid()->model()->index(row, 2));
                QVector<QColor> out;
                // The outermost pixels of the cell are skipped, as grid lines may be drawn there.
                // The first colour collected is then the background at the top left corner, and
                // the text lies further in.
                for (int y = r.top() + 1; y < r.bottom(); ++y)
                    for (int x = r.left() + 1; x < r.right(); ++x)
                        out << image.pixelColor(QPoint(x, y) * ratio);
                return out;
            };
            // Text is smoothed at its edges, so its colour is tested by range and one matching
            // pixel is enough. The backgrounds are flat and are compared exactly.
            auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; };
            const auto selected = pixels(0);
            QCOMPARE(selected.first(), QColor(10, 36, 106));
            auto isLight = [](const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
            QVERIFY(std::any_of(selected.begin(), selected.end(), isLight));
            const auto inactive = pixels(1), active = pixels(2);
            QVERIFY(std::any_of(inactive.begin(), inactive.end(), isRed));
            QVERIFY(std::none_of(active.begin(), active.end(), isRed));
            QCOMPARE(active.first(), grid()->palette().color(QPalette::Base));
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        QVERIFY(act.ran());
    }

    // Searches run with the kept word while showing, so no single row closes them.
    void searchesCompareAsTheServerDoes_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("letterCase");
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");
        // Under RadioMaiuscula "ação" finds nothing while "AÇÃO" finds both spellings: the
        // accented letters of the typed word are not converted, but those in the column are.
        QTest::newRow("upper leaves accents as typed") << 2 << "RadioMaiuscula" << 3 << "ação" << QStringList();
        QTest::newRow("upper typed in capitals") << 2 << "RadioMaiuscula" << 3 << "AÇÃO" << numbers({1, 2});
        QTest::newRow("lower leaves accents as typed") << 2 << "RadioMinuscula" << 3 << "AÇÃO" << QStringList();
        QTest::newRow("lower typed in small letters") << 2 << "RadioMinuscula" << 3 << "ação" << numbers({1, 2});
        QTest::newRow("identical tells the case") << 2 << "RadioIdentico" << 4 << "ação" << numbers({2});
        QTest::newRow("identical LIKE tells the case") << 2 << "RadioIdentico" << 1 << "lote" << QStringList();
        QTest::newRow("single quote") << 2 << "RadioIdentico" << 3 << "O'Bri" << numbers({3});
        // The quotes typed by the user have to stay part of the compared text. If they ended the
        // literal, the OR would be true for each row and the list would be full instead of empty.
        QTest::newRow("quotes cannot leave the literal") << 2 << "RadioIdentico" << 4 << "x' OR '1'='1"
                                                         << QStringList();
        QTest::newRow("percent is a pattern") << 2 << "RadioIdentico" << 2 << "50%" << numbers({4});
        // The underscore stands for any one character, so "Lote_" matches "Lote 7" and "Lote 8" as
        // well as "Lote_7".
        QTest::newRow("underscore is a pattern") << 2 << "RadioIdentico" << 1 << "Lote_" << numbers({5, 6, 8});
        QTest::newRow("blanks around the word") << 2 << "RadioIdentico" << 4 << " Lote 8\t" << numbers({8});
        // An empty word still puts a condition on Nome, and a null meets no comparison in SQL, so
        // code 7 drops out.
        QTest::newRow("empty word drops nulls") << 2 << "RadioMaiuscula" << 3 << "" << numbers({1, 2, 3, 4, 5, 6, 8});
        QTest::newRow("number column contains") << 1 << "RadioMaiuscula" << 3 << "5" << numbers({5});
        // This search is on Codigo, which has no nulls, so code 7 is listed here although its Nome
        // is null.
        QTest::newRow("number column compared") << 1 << "RadioIdentico" << 8 << "6" << numbers({6, 7, 8});
    }
    void searchesCompareAsTheServerDoes()
    {
        QFETCH(int, field);
        QFETCH(QString, letterCase);
        QFETCH(int, comparison);
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        useMultipleSelection(kWithoutActive);
        m_dialog->parametrosPesquisa.DefaultField = field;
        m_dialog->parametrosPesquisa.DefaultOperator = comparison;
        // The letter case is a radio button and not a parameter, so it is set on the widget while
        // field and comparison go through parametrosPesquisa.
        child<QRadioButton>(letterCase.toLatin1().constData())->setChecked(true);
        wordBox()->setText(word);
        MessageBoxes messages;
        QStringList shown;
        WhenModal act(m_dialog.get(), [&] {
            shown = codesShown();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        // An empty list is expected in several rows, and a failed search could look the same. No
        // message means that the statement really ran.
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(shown, expected);
    }

    // Up to three columns (the tick column counted) share the grid's width; more
    // are sized to their content.
    void columnSizing_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<int>("dataColumns");
        QTest::addColumn<bool>("shared");
        // Two data columns and the tick column make three, which still share the width. With ticks
        // a third data column is one too many, and without ticks the fourth is.
        QTest::newRow("two, ticks") << true << 2 << true;
        QTest::newRow("three, ticks") << true << 3 << false;
        QTest::newRow("three") << false << 3 << true;
        QTest::newRow("four") << false << 4 << false;
    }
    void columnSizing()
    {
        QFETCH(bool, multiple);
        QFETCH(int, dataColumns);
        QFETCH(bool, shared);
        const QStringList columns{QStringLiteral("i.codigo \"Codigo\""), QStringLiteral("i.nome \"Nome\""),
                                  QStringLiteral("i.grupo \"Grupo\""), QStringLiteral("i.ordem \"Ordem\"")};
        QString sql = QStringLiteral("select ");
        if (multiple)
            sql += QStringLiteral("0 \"SEL\", ");
        sql += columns.mid(0, dataColumns).join(QStringLiteral(", ")) + QStringLiteral(" from item i");
        m_dialog->parametrosPesquisa.Sql = sql;
        m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        int visible = 0, widths = 0, viewport = 0;
        QHeaderView::ResizeMode mode{};
        WhenModal act(m_dialog.get(), [&] {
            QHeaderView *header = grid()->horizontalHeader();
            // Hidden sections are skipped, so the count and the sum of widths describe what the
            // user sees.
            for (int c = 0; c < header->count(); ++c) {
                if (!header->isSectionHidden(c)) {
                    ++visible;
                    widths += header->sectionSize(c);
                }
            }
            viewport = grid()->viewport()->width();
            // Section 0 is the tick column when ticks are on, so section 1 is the one that holds
            // data in both modes.
            mode = header->sectionResizeMode(1);
            QVERIFY(header->sectionSize(1) >= 50);
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        QCOMPARE(visible, dataColumns + (multiple ? 1 : 0));
        if (shared) {
            QCOMPARE(mode, QHeaderView::Stretch);
            // Stretched columns must fill the viewport exactly, with neither a gap nor a scroll
            // bar.
            QCOMPARE(widths, viewport);
        } else {
            QCOMPARE(mode, QHeaderView::Interactive);
        }
    }

    // Eleven places: the tick column, nine data columns and the active flag.
    void moreColumnsThanPlaces_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<int>("dataColumns");
        QTest::addColumn<bool>("fits");
        // dataColumns includes the active flag, so 10 means C1 to C9 and i.ativo. With ticks that
        // fills the eleven places.
        QTest::newRow("ticks, nine and active") << true << 10 << true;
        QTest::newRow("ticks, ten and active") << true << 11 << false;
        QTest::newRow("nine and active") << false << 10 << true;
        // Ten data columns and the flag would be eleven in all, but they do not fit either: the
        // place of the tick column stays reserved when ticks are off.
        QTest::newRow("ten and active") << false << 11 << false;
    }
    void moreColumnsThanPlaces()
    {
        QFETCH(bool, multiple);
        QFETCH(int, dataColumns);
        QFETCH(bool, fits);
        QStringList columns;
        if (multiple)
            columns << QStringLiteral("0 \"SEL\"");
        for (int i = 1; i < dataColumns; ++i)
            columns << QStringLiteral("i.codigo \"C%1\"").arg(i);
        columns << QStringLiteral("i.ativo");
        useMultipleSelection(QStringLiteral("select %1 from item i order by i.ordem").arg(columns.join(QStringLiteral(", "))));
        // useMultipleSelection has just turned ticks on, so this line has to come after it.
        m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        m_dialog->parametrosPesquisa.DefaultField = 1;
        QStringList titles;
        WhenModal act(m_dialog.get(), [&] {
            for (int c = 0; c < grid()->model()->columnCount(); ++c) {
                if (!grid()->isColumnHidden(c))
                    titles << grid()->model()->headerData(c, Qt::Horizontal).toString();
            }
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        const auto answer = m_dialog->Open();
        // With too many columns the dialog is not shown at all: the lambda does not run and Open()
        // gives no value. The parameters are reset in both cases.
        QCOMPARE(act.ran(), fits);
        QCOMPARE(answer.has_value(), fits);
        QCOMPARE(m_dialog->parametrosPesquisa.Sql, QString());
        if (fits) {
            // The active flag is hidden, so it is taken off the count. For 10 with ticks that is 9
            // + 1 = 10 titles, the last being "C9".
            QCOMPARE(titles.size(), dataColumns - 1 + (multiple ? 1 : 0));
            QCOMPARE(titles.last(), QStringLiteral("C%1").arg(dataColumns - 1));
        }
    }

    void failingStatementAnswersNothingQuietly()
    {
        useMultipleSelection(QStringLiteral("select 0 \"SEL\", nada from item"));
        MessageBoxes messages;
        // The lambda is expected not to run. It rejects the dialog so that Open() still returns if
        // the dialog is shown after all.
        WhenModal act(m_dialog.get(), [&] { m_dialog->reject(); });
        QCOMPARE(m_dialog->Open(), std::nullopt);
        QVERIFY(!act.ran());
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(m_dialog->parametrosPesquisa.Sql, QString());
    }

    // A search that fails shows the database's error and leaves the dialog open:
    // here with no search column chosen, and with an active column the statement
    // only names inside a text.
    void failingSearchesShowTheError_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("field");
        // The list offers Codigo and Nome, so field 3 points past its end and no column is chosen.
        QTest::newRow("DefaultField beyond the list") << kWithoutActive << 3;
        // The letters ATIVO occur here inside 'INATIVO', while the select list has no such column.
        // The statement itself is valid and fails only once a condition on the active column is
        // added.
        QTest::newRow("ATIVO only inside a text")
            << QStringLiteral("select 0 \"SEL\", i.codigo \"Codigo\", i.nome \"Nome\" from item i "
                              "where i.grupo <> 'INATIVO' order by i.ordem")
            << 2;
    }
    void failingSearchesShowTheError()
    {
        QFETCH(QString, sql);
        QFETCH(int, field);
        useMultipleSelection(sql);
        m_dialog->parametrosPesquisa.DefaultField = field;
        MessageBoxes messages;
        int errorsAtShow = 0;
        WhenModal act(m_dialog.get(), [&] {
            // Counted first, so the error of the showing is kept apart from the one that F3 causes
            // below.
            errorsAtShow = int(messages.texts.size());
            // overrideCursor() is null when no override is set. A busy cursor left behind by the
            // failed search would be found here.
            QVERIFY(!QGuiApplication::overrideCursor());
            QTest::keyClick(wordBox(), Qt::Key_F3);
            QVERIFY(m_dialog->isVisible());
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        QCOMPARE(errorsAtShow, 1);
        QCOMPARE(messages.texts.size(), 2);
        QVERIFY(!messages.texts.first().isEmpty());
        QCOMPARE(messages.icons.first(), QMessageBox::Critical);
    }

    void choosingAColumnAfterADefaultFieldBeyondTheList()
    {
        useMultipleSelection(kWithoutActive);
        m_dialog->parametrosPesquisa.DefaultField = 3;
        MessageBoxes messages;
        WhenModal act(m_dialog.get(), [&] {
            // An index of -1 is how a combo box says that nothing is chosen. Picking entry 1,
            // Nome, is enough for the next search to work.
            QCOMPARE(child<QComboBox>("ComboBox1")->currentIndex(), -1);
            child<QComboBox>("ComboBox1")->setCurrentIndex(1);
            QTest::keyClicks(wordBox(), QStringLiteral("LOTE"));
            QTest::keyClick(wordBox(), Qt::Key_Return);
            QCOMPARE(codesShown(), numbers({5, 6, 8}));
            // Unlike in keys(), the focus is expected to stay in the word box after this Enter.
            QVERIFY(wordBox()->hasFocus());
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        // The one message is from the search of the showing; the search after the column was
        // chosen adds none.
        QCOMPARE(messages.texts.size(), 1);
    }

    // Enter in the word box searches and only then moves to the grid; F3 searches
    // in place; Enter anywhere else confirms with the focused row.
    void keys()
    {
        useMultipleSelection(kWithoutActive);
        m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = false;
        m_dialog->parametrosPesquisa.Sql = QStringLiteral("select i.codigo \"Codigo\", i.nome \"Nome\" from item i order by i.ordem");
        WhenModal act(m_dialog.get(), [&] {
            QVERIFY(wordBox()->hasFocus());
            QVERIFY(!child<QToolButton>("B_Localiza")->isEnabled());
            QTest::keyClicks(wordBox(), QStringLiteral("zzz"));
            QVERIFY(child<QToolButton>("B_Localiza")->isEnabled());
            // An empty result does not close the dialog, and the focus still moves on to the grid.
            QTest::keyClick(wordBox(), Qt::Key_Return);
            QCOMPARE(codesShown(), QStringList());
            QVERIFY(grid()->hasFocus());
            wordBox()->setFocus();
            wordBox()->setText(QStringLiteral("lote"));
            QTest::keyClick(wordBox(), Qt::Key_F3);
            QCOMPARE(codesShown(), numbers({5, 6, 8}));
            QVERIFY(wordBox()->hasFocus());
            // From the first of the rows 5, 6, 8, two steps down reach 8. Enter is then pressed in
            // a combo box, and the answer is still the grid's current row.
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(child<QComboBox>("ComboBox2"), Qt::Key_Enter);
        });
        QCOMPARE(m_dialog->Open(), std::optional<QStringList>(numbers({8})));
    }

    void singleSelectionAnswersOneEmptyTextForNoRows()
    {
        m_dialog->parametrosPesquisa.Sql = QStringLiteral("select i.codigo \"Codigo\", i.nome \"Nome\" from item i");
        wordBox()->setText(QStringLiteral("zzz"));
        WhenModal act(m_dialog.get(), [&] { QTest::keyClick(grid(), Qt::Key_Return); });
        // Single selection answers one text even when there is no row to take it from. A caller
        // has to look at the text, as the list itself is not empty.
        QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList{QString()}));
    }

    // An active column named in small letters is not recognised: it is listed and
    // shown, while the active condition still uses the given name.
    void activeColumnNamedInSmallLetters()
    {
        useMultipleSelection(kWithActive);
        m_dialog->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ativo");
        QStringList entries;
        WhenModal act(m_dialog.get(), [&] {
            auto *columns = child<QComboBox>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                entries << columns->itemText(i).toUpper();
            // The condition still filters: 4 and 6 are inactive, and 7 is dropped for its null
            // Nome.
            QCOMPARE(codesShown(), numbers({1, 2, 3, 5, 8}));
            // Column 3 is i.ativo, counted from the tick column at 0. It would be hidden if it had
            // been recognised.
            QVERIFY(!grid()->isColumnHidden(3));
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        QCOMPARE(entries, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ATIVO")}));
    }

    // The check boxes that the showing changes search again, twice each.
    void statementRunsWhileOpening()
    {
        useMultipleSelection(kWithActive);
        WhenModal leaveInactiveTicked(m_dialog.get(), [&] {
            // The inactive box is ticked before the active one is cleared, so at no moment are
            // both unticked, which would bring up the message. Both boxes are now the opposite of
            // what a showing starts with.
            QTest::mouseClick(child<QCheckBox>("chkInativos"), Qt::LeftButton);
            QTest::mouseClick(child<QCheckBox>("chkAtivos"), Qt::LeftButton);
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        useMultipleSelection(kWithActive);
        // Created after the first Open(), so the statements of that showing are not counted.
        StatementCounter runs(*m_conn, QStringLiteral("from item i"));
        int atShow = 0;
        WhenModal count(m_dialog.get(), [&] {
            atShow = runs.count;
            QTest::keyClick(grid(), Qt::Key_F3);
            QCOMPARE(runs.count, atShow + 2);
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        m_dialog->Open();
        // One run for the columns, two for the search of the showing, and two for each of the two
        // boxes put back: 1 + 2 + 2 + 2 = 7.
        QCOMPARE(atShow, 7);
    }

private:
    template <typename T>
    T *child(const char *name) const
    {
        // T appears only in the return type and cannot be deduced, so each caller has to name the
        // widget class.
        return namedChild<T>(m_dialog.get(), name);
    }
    QTableView *grid() const { return child<QTableView>("cxGrid1"); }
    QLineEdit *wordBox() const { return child<QLineEdit>("Word_Search"); }

    void useMultipleSelection(const QString &sql)
    {
        m_dialog->parametrosPesquisa.Sql = sql;
        m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

    int column(const QString &title) const { return visibleColumn(grid(), title); }
    // The leading :: is needed: without it the name would find this member and not the helper that
    // takes a grid.
    QStringList codesShown() const { return ::codesShown(grid()); }

    QStringList ticked() const
    {
        const QAbstractItemModel *m = grid()->model();
        // The code column is looked up by title, while the tick state is read from column 0. The
        // result is in row order, whatever the order of ticking.
        const int c = column(QStringLiteral("Codigo"));
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                out << m->index(r, c).data().toString();
        }
        return out;
    }

    // Ticks or unticks a row with the space bar on its tick cell.
    void tick(int row)
    {
        grid()->setFocus();
        // The space bar acts on the current cell, so the tick cell has to be made current first.
        // Calling this twice for the same row takes the tick off again.
        grid()->setCurrentIndex(grid()->model()->index(row, 0));
        QTest::keyClick(grid(), Qt::Key_Space);
    }

    // Pixels of the navy of the command captions.
    static int navyPixels(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The condition adds 1 or 0. The ranges leave room for smoothed edges but shut out
                // greys, whose three parts are about equal.
                n += c.red() < 50 && c.green() < 50 && c.blue() > 90 && c.blue() < 170;
            }
        return n;
    }

    // Near-black pixels in a row's tick cell, as the grid draws it: the tick itself
    // (the highlight is navy and the box white, neither near black).
    int blackPixels(int row) const
    {
        const QImage image = grid()->viewport()->grab().toImage();
        const QRect r = grid()->visualRect(grid()->model()->index(row, 0));
        int n = 0;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x) {
                const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                // The highlight colour (10, 36, 106) is not counted because its blue is above the
                // limit of 70. The row has to be scrolled into view, or its rectangle lies outside
                // the image.
                n += c.red() < 70 && c.green() < 70 && c.blue() < 70;
            }
        return n;
    }

    // The point is relative to the viewport, so mouse events that use it must be sent to
    // grid()->viewport() and not to the grid.
    QPoint cellCentre(int row, int col) const { return grid()->visualRect(grid()->model()->index(row, col)).center(); }

};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_TF_PesquisaGlobal7Report)
#include "tst_TF_PesquisaGlobal7Report.moc"
