/*
 * Checks a numeric line edit: which keys it accepts, how its text is read as a number, how a
 * number is written back, and what happens when focus enters or leaves. The box sits in a window
 * with a plain line edit that holds the focus at the start, so a test decides when the box is
 * entered. While it has focus it shows an editable text without grouping, and otherwise it paints
 * the grouped value. Separators come from the default QLocale, which is process-wide and therefore
 * set before a test and reset after it. Refused keys and refused exits are counted as beeps.
 */
#include "KeyScript.h"
#include "forms/TNumEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Rows are written for the Brazilian locale (',' decimal, '.' grouping) and each is
// run again in a locale with '.' as decimal separator, with the two swapped.
static QString swapSeparators(QString s)
{
    // The else-if changes a character at most once, so a new '.' is not turned back: "1.234,56"
    // gives "1,234.56".
    for (QChar &c : s) {
        if (c == u',')
            c = u'.';
        else if (c == u'.')
            c = u',';
    }
    return s;
}

class tst_TNumEdit : public QObject
{
    Q_OBJECT

private:
    // Owns the box and the other edit as child widgets, so deleting the window frees all three.
    QWidget *m_window = nullptr;
    TNumEdit *m_box = nullptr;
    QLineEdit *m_other = nullptr;

    void focusBox()
    {
        m_box->setFocus(Qt::TabFocusReason);
        QVERIFY(m_box->hasFocus());
    }
    void leaveBox()
    {
        // Sent to the box as a real key, because leaving may be refused. Callers check afterwards
        // where the focus ended up.
        QTest::keyClick(m_box, Qt::Key_Tab);
    }

private Q_SLOTS:
    void init()
    {
        // Tests may change the default locale again after the box exists, so the box has to follow
        // the locale in force when it is used and not the one it was built under.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_window = new QWidget;
        auto *layout = new QVBoxLayout(m_window);
        m_box = new TNumEdit(m_window);
        m_other = new QLineEdit(m_window);
        layout->addWidget(m_box);
        layout->addWidget(m_other);
        // Keeps the box unfocused at the start; otherwise the rewriting and selecting that entry
        // causes would already have happened.
        m_other->setFocus();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(m_other->hasFocus());
    }
    void cleanup()
    {
        delete m_window;
        QLocale::setDefault(QLocale::c());
    }

    void typing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionLength"); // selected from the caret on
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::addColumn<int>("beeps");

        // Adds a pair of rows. The text and the expected result have their separators swapped for
        // en_US, but the keys do not: typing "1.5" or "1,5" must give "1,5" in pt_BR and "1.5" in
        // en_US.
        const auto row = [](const char *name, int decimals, const QString &text, int caret, int selection,
                            const QString &keys, const QString &expected, int expectedCaret, int beeps) {
            QTest::addRow("pt_BR: %s", name) << "pt_BR" << decimals << text << caret << selection << keys
                                             << expected << expectedCaret << beeps;
            QTest::addRow("en_US: %s", name) << "en_US" << decimals << swapSeparators(text) << caret << selection
                                             << keys << swapSeparators(expected) << expectedCaret << beeps;
        };
        row("point becomes the separator", 2, "", 0, 0, "1.5", "1,5", 3, 0);
        row("comma becomes the separator", 2, "", 0, 0, "1,5", "1,5", 3, 0);
        // 'a', the blank and the carriage return beep once each, which makes 3, and only the
        // digits remain.
        row("letters, blank and Enter refused", 2, "", 0, 0, "1a 2\r", "12", 2, 3);
        row("escape and ctrl+z refused", 2, "12", 2, 0, "\x1b\x1a", "12", 2, 2);
        // The caret stays between the same digits: position 1 in "12" is position 2 in "-12".
        row("minus switches the sign, caret kept", 2, "12", 1, 0, "-", "-12", 2, 0);
        row("minus twice restores", 2, "12", 1, 0, "--", "12", 1, 0);
        row("minus on zero changes nothing", 2, "0", 1, 0, "-", "0", 1, 0);
        row("minus on empty text changes nothing", 2, "", 0, 0, "-", "", 0, 0);
        row("minus with caret at start", 2, "12", 0, 0, "-", "-12", 1, 0);
        row("minus on negative with caret at start", 2, "-12", 0, 0, "-", "12", 0, 0);
        // With everything selected, minus is typed as a character that replaces the text. With
        // part selected, as in the next row, it switches the sign instead, and the caret is
        // counted from the start of the selection: 0 becomes 1, although the selection ends at 2.
        row("minus replaces a whole selection", 2, "12", 0, 2, "-", "-", 1, 0);
        row("minus with partial selection switches", 2, "123", 0, 2, "-", "-123", 1, 0);
        // Position 0 of a negative number is closed: the digit and the backspace both beep, which
        // makes 2.
        row("nothing in front of the minus sign", 2, "-12", 0, 0, "5\b", "-12", 0, 2);
        row("digits after the minus sign", 2, "-12", 1, 0, "5", "-512", 2, 0);
        // Both decimals are taken and the caret is behind them, so the digit has nowhere to go and
        // is refused.
        row("digit at the end with all places taken", 2, "3,14", 4, 0, "5", "3,14", 4, 1);
        // Inserting 5 at position 3 would give "3,154"; the last digit is dropped to keep two
        // places, leaving "3,15" with the caret behind the new digit.
        row("digit among the decimals drops the last", 2, "3,14", 3, 0, "5", "3,15", 4, 0);
        row("digit right after the separator", 2, "3,14", 2, 0, "9", "3,91", 3, 0);
        // The 9 replaces the selected 4, so the number of places stays at two and nothing else is
        // dropped.
        row("digit over a selected decimal", 2, "3,14", 3, 1, "9", "3,19", 4, 0);
        row("integer part has no limit", 2, "3,14", 1, 0, "7", "37,14", 2, 0);
        row("backspace at the end deletes", 2, "3,14", 4, 0, "\b", "3,1", 3, 0);
        // Dropping the last decimal applies to typed digits, not to editing keys: backspace
        // removes the 1 alone and leaves "3,4".
        row("backspace among full decimals deletes one", 2, "3,14", 3, 0, "\b", "3,4", 2, 0);
        row("copy among full decimals changes nothing", 2, "3,14", 3, 0, "\x03", "3,14", 3, 0);
        // The separator goes in after "12", which would make "12,345"; the digit beyond two places
        // is cut, giving "12,34".
        row("separator cuts the digits beyond the places", 2, "12345", 2, 0, ".", "12,34", 3, 0);
        row("separator within the places", 2, "123", 2, 0, ",", "12,3", 3, 0);
        // A number keeps a single separator. Typing another adds nothing and moves the caret from
        // 0 to 2, just behind the existing one, without a beep.
        row("second separator moves the caret behind the first", 2, "3,14", 0, 0, ".", "3,14", 2, 0);
        row("separator refused with no decimals", 0, "12", 2, 0, ".,", "12", 2, 2);
        row("separator replaces a whole selection", 2, "3,14", 0, 4, ".", ",", 1, 0);
        // The 4 fills the third place, giving "1,234"; the 5 then finds all places taken and
        // causes the one beep.
        row("three places", 3, "1,23", 4, 0, "45", "1,234", 5, 1);
    }

    void typing()
    {
        QFETCH(QString, locale);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selectionLength);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        QFETCH(int, beeps);

        QLocale::setDefault(QLocale(locale));
        m_box->setDecimals(quint8(decimals));
        // Order matters here. Setting the decimals rewrites the text, and entering the box
        // rewrites and selects it, so both come before the row's text and caret are put in place.
        focusBox();
        m_box->setText(text);
        if (selectionLength > 0)
            m_box->setSelection(caret, selectionLength);
        else
            m_box->setCursorPosition(caret);
        // Created after the setup, so that just the typed keys are counted.
        BeepCounter beep;
        typeKeys(m_box, keys);
        QCOMPARE(m_box->text(), expected);
        QCOMPARE(m_box->cursorPosition(), expectedCaret);
        QCOMPARE(beep.count(), beeps);
    }

    void ownerSeesEnterBeforeItIsRefused()
    {
        focusBox();
        // The keyDown signal must go out even for a key the box then refuses, so the owner can
        // still react to Enter. The first signal argument is the key code.
        QSignalSpy keys(m_box, &TNumEdit::keyDown);
        BeepCounter beep;
        QTest::keyClick(m_box, Qt::Key_Return);
        QCOMPARE(keys.count(), 1);
        QCOMPARE(keys.at(0).at(0).toInt(), int(Qt::Key_Return));
        QCOMPARE(beep.count(), 1);
        QVERIFY(m_box->hasFocus());
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << "pt_BR" << "1.234,56" << 1234.56;
        // A minus counts only as the very first character. Here it is skipped and the digits join
        // to 123; in " -5" further down the blank comes first, so the result is positive.
        QTest::newRow("minus inside is skipped") << "pt_BR" << "12-3" << 123.0;
        QTest::newRow("negative") << "pt_BR" << "-12" << -12.0;
        QTest::newRow("lone minus") << "pt_BR" << "-" << 0.0;
        QTest::newRow("empty") << "pt_BR" << "" << 0.0;
        // The second comma is skipped and its digit still counts as a decimal: 1, then 2 and 3
        // behind the separator, gives 1.23.
        QTest::newRow("only the first separator counts") << "pt_BR" << "1,2,3" << 1.23;
        QTest::newRow("trailing separator") << "pt_BR" << "12," << 12.0;
        QTest::newRow("currency and blanks") << "pt_BR" << "R$ 1.234,5" << 1234.5;
        QTest::newRow("minus not first") << "pt_BR" << " -5" << 5.0;
        QTest::newRow("dot locale grouped") << "en_US" << "1,234.56" << 1234.56;
        // In a locale with '.' as decimal separator the comma is grouping and drops out, so "1,5"
        // reads as 15.
        QTest::newRow("dot locale comma is grouping") << "en_US" << "1,5" << 15.0;
    }

    void parsing()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        m_box->setText(text);
        // QCOMPARE on doubles allows a tiny relative difference, so binary rounding of 1234.56
        // does no harm.
        QCOMPARE(m_box->value(), value);
    }

    void nameAsTextReadsZero()
    {
        // A text equal to the object name is a special case. Under the skipping of letters that
        // reads "R$ 1.234,5" as 1234.5, "NumEdit1" would read as 1 and not 0.
        m_box->setObjectName(QStringLiteral("NumEdit1"));
        m_box->setText(QStringLiteral("NumEdit1"));
        QCOMPARE(m_box->value(), 0.0);
    }

    void formats_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("pt_BR") << "pt_BR" << 2 << 1234.5 << "1234,50" << "1.234,50";
        // The value is rounded to the places set: .891 becomes ,89. Grouping appears in the
        // painted form alone.
        QTest::newRow("pt_BR millions negative") << "pt_BR" << 2 << -1234567.891 << "-1234567,89" << "-1.234.567,89";
        QTest::newRow("pt_BR no places rounds") << "pt_BR" << 0 << 1234.6 << "1235" << "1.235";
        QTest::newRow("pt_BR zero") << "pt_BR" << 2 << 0.0 << "0,00" << "0,00";
        QTest::newRow("en_US") << "en_US" << 2 << 1234.5 << "1234.50" << "1,234.50";
        QTest::newRow("en_US three places") << "en_US" << 3 << 0.5 << "0.500" << "0.500";
    }

    void formats()
    {
        QFETCH(QString, locale);
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, fixed);
        QFETCH(QString, grouped);
        QLocale::setDefault(QLocale(locale));
        m_box->setDecimals(quint8(decimals));
        m_box->setValue(value);
        QCOMPARE(m_box->text(), fixed);
        QCOMPARE(m_box->paintedText(), grouped);
        // Switches off the grouping but not the decimal separator, so the painted text then equals
        // the edit text.
        m_box->setShowSeparator(false);
        QCOMPARE(m_box->paintedText(), fixed);
    }

    void decimalsRewriteTheText()
    {
        m_box->setText(QStringLiteral("3,14159"));
        // Changing the places rewrites the stored text, not just what is painted, so the digits
        // cut off are gone.
        m_box->setDecimals(2);
        QCOMPARE(m_box->text(), QStringLiteral("3,14"));
        m_box->setDecimals(0);
        QCOMPARE(m_box->text(), QStringLiteral("3"));
    }

    void entryRewritesAndSelectsAll()
    {
        m_box->setText(QStringLiteral("1.234,5"));
        QSignalSpy entered(m_box, &TNumEdit::entered);
        // The other edit is last in the tab order, so Tab wraps round to the box and enters it as
        // a user would.
        QTest::keyClick(m_other, Qt::Key_Tab);
        QVERIFY(m_box->hasFocus());
        QCOMPARE(entered.count(), 1);
        // No decimals were set, so this also fixes the default of two places. Entry removes the
        // grouping and fills up the places.
        QCOMPARE(m_box->text(), QStringLiteral("1234,50"));
        QCOMPARE(m_box->selectedText(), m_box->text());
    }

    void clickSelectsAllOnlyWhenUnfocused()
    {
        m_box->setValue(1234.5);
        // The press would normally put the caret near the left edge and select nothing. The click
        // that brings the focus must end with all selected; the second click, with focus already
        // there, must work as usual and clear the selection.
        QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(5, m_box->height() / 2));
        QVERIFY(m_box->hasFocus());
        QCOMPARE(m_box->selectedText(), QStringLiteral("1234,50"));
        QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(5, m_box->height() / 2));
        QVERIFY(!m_box->hasSelectedText());
    }

    void pastedTextIsNotFiltered()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("R$ 1.234,5"));
        focusBox();
        // Clears what entry left in the box, so the text below is the pasted one alone.
        m_box->clear();
        BeepCounter beep;
        QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_box->text(), QStringLiteral("R$ 1.234,5"));
        leaveBox();
        QVERIFY(m_other->hasFocus());
        QCOMPARE(beep.count(), 0);
        QCOMPARE(m_box->value(), 1234.5);
        // Leaving does not rewrite the text. The raw paste stays stored while the box paints its
        // value, 1234.5, as "1.234,50"; the next entry turns the text into "1234,50".
        QCOMPARE(m_box->text(), QStringLiteral("R$ 1.234,5"));
        QCOMPARE(m_box->paintedText(), QStringLiteral("1.234,50"));
        focusBox();
        QCOMPARE(m_box->text(), QStringLiteral("1234,50"));
    }

    void rangeCheckOnExit_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("leaves");
        // Both limits at 0 mean that no range is set, so -5 may leave. One limit other than 0 is
        // enough to switch the check on, as the last row shows, and the limits themselves are
        // inside the range.
        QTest::newRow("no range") << 0.0 << 0.0 << -5.0 << true;
        QTest::newRow("below") << 1.0 << 10.0 << 0.0 << false;
        QTest::newRow("above") << 1.0 << 10.0 << 11.0 << false;
        QTest::newRow("lower bound") << 1.0 << 10.0 << 1.0 << true;
        QTest::newRow("upper bound") << 1.0 << 10.0 << 10.0 << true;
        QTest::newRow("upper bound only") << 0.0 << 10.0 << 10.5 << false;
    }

    void rangeCheckOnExit()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, value);
        QFETCH(bool, leaves);
        m_box->setMinValue(minValue);
        m_box->setMaxValue(maxValue);
        focusBox();
        m_box->setValue(value);
        // Removes any selection first, so that finding the whole text selected after a refusal
        // proves the refusal did it.
        m_box->deselect();
        QSignalSpy exited(m_box, &TNumEdit::exited);
        BeepCounter beep;
        leaveBox();
        QCOMPARE(m_other->hasFocus(), leaves);
        QCOMPARE(m_box->hasFocus(), !leaves);
        // The exited signal belongs to a completed exit; a refused one must not send it.
        QCOMPARE(exited.count(), leaves ? 1 : 0);
        QCOMPARE(beep.count(), leaves ? 0 : 1);
        if (!leaves)
            QCOMPARE(m_box->selectedText(), m_box->text());

        // With a handler the handler is told instead of the beep.
        int told = 0;
        m_box->setOnOutOfRange([&](TNumEdit *box) {
            QCOMPARE(box, m_box);
            ++told;
        });
        // After a refusal the box still has the focus, so this changes nothing; after an exit it
        // enters the box again. The counters run on from the first round, hence 2 exits when
        // leaving is allowed and still 1 beep when it is not.
        focusBox();
        leaveBox();
        QCOMPARE(told, leaves ? 0 : 1);
        QCOMPARE(beep.count(), leaves ? 0 : 1);
        QCOMPARE(exited.count(), leaves ? 2 : 0);
    }

    void windowDeactivationIsNoExit()
    {
        m_box->setMinValue(1);
        m_box->setMaxValue(10);
        focusBox();
        // 50 is outside 1 to 10, so leaving by Tab would be refused. Activating another window
        // also takes the focus away, but must run neither the check nor the exit signal.
        m_box->setValue(50);
        QSignalSpy exited(m_box, &TNumEdit::exited);
        BeepCounter beep;
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(beep.count(), 0);
        QCOMPARE(exited.count(), 0);
    }

    void unfocusedBoxPaintsGroupedValueFlushRight()
    {
        // A width much larger than the text makes the side it is painted on measurable.
        m_box->setFixedWidth(200);
        m_box->setValue(1234.5);
        QCOMPARE(m_box->paintedText(), QStringLiteral("1.234,50"));
        // Ink (dark pixels) of the painted text sits in the right half of the box.
        const QImage image = m_box->grab().toImage();
        int leftmostInk = image.width();
        // The margin of 4 pixels keeps the frame of the box from being taken for text.
        for (int y = 4; y < image.height() - 4; ++y) {
            for (int x = 4; x < image.width() - 4; ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    leftmostInk = qMin(leftmostInk, x);
            }
        }
        // Text flush left would have ink near column 4. On failure the column found is printed.
        QVERIFY2(leftmostInk > image.width() / 2, qPrintable(QString::number(leftmostInk)));

        focusBox();
        QCOMPARE(m_box->text(), QStringLiteral("1234,50"));
    }
};

QTEST_MAIN(tst_TNumEdit)
#include "tst_TNumEdit.moc"
