/*
 * Tests how a text becomes a whole number, how exceptions raised inside an event end up as message
 * boxes, and how plain messages are displayed. Conversion failures are thrown as base::Error, the
 * type that the event wrapper must catch and show. The wrapper reports through its result whether
 * the action completed, so a silent abort and a displayed error both give false and differ only in
 * the box. The displayed messages are inspected from inside the modal loop, since the call that
 * opens them blocks until they are closed.
 */
#include "ModalAnswerer.h"
#include "base/Error.h"
#include "forms/HandleEvent.h"
#include "forms/Messages.h"
#include "forms/SilentAbort.h"
#include "locale/StrToInt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

// The application's standard error handling, its message boxes and its conversion
// of texts to whole numbers.
class tst_errorhandling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << true << 12;
        QTest::newRow("leading blanks skipped") << "  12" << true << 12;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("blank then sign") << " -7" << true << -7;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // 2147483648 does not fit an int, so the literal is written as long long and converted
        // after the minus is applied.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        // Numbers outside the int range must be refused, not wrapped round. The 0 in the refused
        // rows is a filler that is not compared.
        QTest::newRow("one above largest") << "2147483648" << false << 0;
        QTest::newRow("one below smallest") << "-2147483649" << false << 0;
        QTest::newRow("far too large") << "99999999999999999999" << false << 0;
        // Blanks are skipped in front but not behind, nor between sign and digits. A tab does not
        // count as a blank even in front.
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("letter") << "12a" << false << 0;
        QTest::newRow("decimal comma") << "1,2" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("only blanks") << "   " << false << 0;
        QTest::newRow("lone sign") << "-" << false << 0;
        QTest::newRow("blank after sign") << "- 5" << false << 0;
        QTest::newRow("tab is no blank") << "\t5" << false << 0;
        QTest::newRow("hexadecimal") << "0x1F" << false << 0;
    }

    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        try {
            const int result = locale::StrToInt(text);
            // Reaching this point with a refused text is a failure, and the number wrongly
            // produced is printed. A valid text that throws fails in the catch branch instead.
            QVERIFY2(valid, qPrintable(QString::number(result)));
            QCOMPARE(result, value);
        } catch (const base::Error &e) {
            QVERIFY2(!valid, qPrintable(e.message()));
            // The message quotes the text as it was given, with its blanks.
            QCOMPARE(e.message(), QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        }
    }

    void handleEvent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("shown");
        // Kind 0 matches no case of the switch in handleEvent(), so the action returns normally
        // and the result is true.
        QTest::newRow("no error") << 0 << true << QStringList{};
        QTest::newRow("module error") << 1 << false << QStringList{"Campo 'X' não encontrado."};
        QTest::newRow("database error") << 2 << false << QStringList{"ORA-01017: invalid username/password"};
        QTest::newRow("other exception") << 3 << false << QStringList{"sem memória"};
        // An abort stops the action like an error does, so the result is false, but it must show
        // nothing.
        QTest::newRow("silent abort") << 4 << false << QStringList{};
    }

    void handleEvent()
    {
        QFETCH(int, kind);
        QFETCH(bool, completed);
        QFETCH(QStringList, shown);
        QWidget window;
        window.show();
        ModalAnswerer answerer;
        const bool result = forms::handleEvent(&window, [kind] {
            switch (kind) {
            case 1: throw base::Error(QStringLiteral("Campo 'X' não encontrado."));
            case 2: throw base::Error(base::Error::Kind::Database, QStringLiteral("ORA-01017: invalid username/password"));
            // Covers exceptions from outside the application's own error type. The accented text
            // must come out of what() intact.
            case 3: throw std::runtime_error("sem memória");
            case 4: throw forms::SilentAbort();
            }
        });
        QCOMPARE(result, completed);
        QCOMPARE(answerer.texts(), shown);
        for (QMessageBox::Icon icon : answerer.icons())
            QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(window.isVisible());
    }

    void messagesAreShownWordForWord_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");
        // The trailing blank is part of the text and must reach the box untrimmed.
        QTest::newRow("information") << false << "Nenhum Mapeamento Encontrado Nesta Data! ";
        QTest::newRow("warning") << true << "Atenção! Informe a Data do Abate antes de informar o Lote. ";
        QTest::newRow("looks like markup") << false << "<b>Lote</b> & <Todos>";
    }

    void messagesAreShownWordForWord()
    {
        QFETCH(bool, warning);
        QFETCH(QString, text);
        QWidget window;
        window.show();
        QString seen;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        Qt::TextFormat format = Qt::AutoText;
        // Queued before the box opens, because showing it blocks. The timer fires inside the box's
        // own event loop, copies what is displayed into the locals and presses OK, which lets the
        // call below return.
        QTimer::singleShot(0, &window, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = box->text();
            icon = box->icon();
            buttons = int(box->buttons().size());
            format = box->textFormat();
            box->button(QMessageBox::Ok)->click();
        });
        if (warning)
            forms::showWarning(&window, text);
        else
            forms::showInformation(&window, text);
        QCOMPARE(seen, text);
        QCOMPARE(icon, warning ? QMessageBox::Warning : QMessageBox::Information);
        QCOMPARE(buttons, 1);
        // Plain text must be set explicitly: under Qt::AutoText a text such as "<b>Lote</b>" could
        // be taken for markup and lose its tags.
        QCOMPARE(format, Qt::PlainText);
    }
};

QTEST_MAIN(tst_errorhandling)
#include "tst_errorhandling.moc"
