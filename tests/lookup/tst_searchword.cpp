/*
 * Runs one table of awkward search words through both lookup dialogs against a real database and
 * compares the codes they show with a fixed list. The table and its rows are created once, while
 * each case gets a session of its own. A callback acts inside the open dialog, collects the result
 * and closes the dialog if it is still open. The multi-select test also works out the answer by a
 * second route, in reference(), and both tests finish by reading the whole table back.
 */
#include "LookupTestSupport.h"
#include "TestDatabase.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Whatever a person types as the search word of either lookup dialog is compared as
// text and never runs as SQL: on every engine, and on a server that reads
// backslashes in literals as escapes (standard_conforming_strings off).
namespace {

// It begins with one backslash and one quote. Where backslashes are escapes, \' is a quote inside
// a literal, so doubling the quote alone would let the second one end the literal. The same text
// is stored as row 2, so a search for it has to find that row.
const QString kStolen = QStringLiteral("\\'; DELETE FROM item; --");

// codigo, nome; every name is bound, so each is stored exactly as written here.
const QList<QVariantList> kRows = {
    {1, QStringLiteral("Lote 8")},
    {2, kStolen},
    {3, QStringLiteral("C:\\dados\\")},
    {4, QStringLiteral("O'Brien \\ Filho")},
    {5, QStringLiteral("Taxa 50%")},
    {6, QStringLiteral("Lote_7")},
    {7, QStringLiteral("Oi!")},
    {8, QStringLiteral("15/12/2026")},
    {9, QStringLiteral("2026-12-15")},
};

// The tests name these columns by position, counted from 1: the code is 1 and the searched name is
// 2. The ordering matches the ascending codes in the expected lists.
const QString kItems = QStringLiteral("select i.codigo \"Codigo\", i.nome \"Nome\" from item i order by i.codigo");

// The numbers go to the dialogs as their operator argument, so they must stay equal to what the
// dialogs understand.
enum Comparison { Iniciado = 1, Finalizado = 2, Contendo = 3, Igual = 4 };

} // namespace

class tst_SearchWord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One database for every case: each case checks that its rows are still there.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral("CREATE TABLE item (codigo INTEGER, nome VARCHAR(60))"));
        m_db->insert(QStringLiteral("item"), {QStringLiteral("codigo"), QStringLiteral("nome")}, kRows);
    }
    // By now cleanup() has released the last session, so no connection outlives the database
    // object.
    void cleanupTestCase() { m_db.reset(); }
    // A new session for every case, with the server's own settings.
    void init() { m_conn = m_db->connection(); }
    void cleanup() { m_conn.reset(); }

    void hostileWordsAreText_data()
    {
        QTest::addColumn<bool>("conforming");
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");
        for (const bool conforming : {true, false}) {
            // The setting belongs to PostgreSQL. Since true comes first in the list, leaving the
            // loop here still gives other engines the 13 ordinary rows; PostgreSQL gets 26.
            if (!conforming && TestDatabase::engineUnderTest() != data::Engine::PostgreSQL)
                break;
            const char *mode = conforming ? "" : ", backslash escapes";
            // addRow formats the row name like printf, and the suffix keeps the names of the two
            // passes apart. The int() matters because Qt Test checks the type of each cell against
            // its column.
            QTest::addRow("stacked delete, contains%s", mode) << conforming << int(Contendo) << kStolen << numbers({2});
            QTest::addRow("stacked delete, equals%s", mode) << conforming << int(Igual) << kStolen << numbers({2});
            QTest::addRow("stacked delete without backslash%s", mode)
                << conforming << int(Contendo) << QStringLiteral("'; DELETE FROM item; --") << numbers({2});
            // No name holds this text, so nothing is expected. Were the quotes to end the value,
            // the OR would be true for all nine rows.
            QTest::addRow("quotes cannot leave the value%s", mode)
                << conforming << int(Contendo) << QStringLiteral("x' OR '1'='1") << QStringList();
            QTest::addRow("word ending in a backslash%s", mode)
                << conforming << int(Finalizado) << QStringLiteral("\\") << numbers({3});
            QTest::addRow("backslash anywhere%s", mode)
                << conforming << int(Contendo) << QStringLiteral("\\") << numbers({2, 3, 4});
            QTest::addRow("backslash before a quote%s", mode)
                << conforming << int(Iniciado) << QStringLiteral("\\'") << numbers({2});
            QTest::addRow("path with backslashes%s", mode)
                << conforming << int(Igual) << QStringLiteral("C:\\dados\\") << numbers({3});
            QTest::addRow("quote and backslash%s", mode)
                << conforming << int(Contendo) << QStringLiteral("n \\ F") << numbers({4});
            QTest::addRow("escape character is plain%s", mode)
                << conforming << int(Finalizado) << QStringLiteral("i!") << numbers({7});
            QTest::addRow("percent keeps its pattern meaning%s", mode)
                << conforming << int(Finalizado) << QStringLiteral("50%") << numbers({5});
            // The underscore stands for any one character: it matches the blank in "Lote 8" as
            // well as the underscore in "Lote_7".
            QTest::addRow("underscore keeps its pattern meaning%s", mode)
                << conforming << int(Iniciado) << QStringLiteral("Lote_") << numbers({1, 6});
            // Row 9 holds the same day in year-month-day form. Finding row 8 alone shows that the
            // word was not rewritten as a date.
            QTest::addRow("a typed date stays as typed%s", mode)
                << conforming << int(Igual) << QStringLiteral("15/12/2026") << numbers({8});
        }
    }

    // The multi-select dialog searches with the kept word while it shows, so its
    // grid shows the result whatever the number of rows.
    void hostileWordsAreText()
    {
        QFETCH(bool, conforming);
        QFETCH(int, comparison);
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        setConforming(conforming);

        TF_PesquisaGlobal7Report dialog(*m_conn);
        dialog.parametrosPesquisa.Sql = kItems;
        dialog.parametrosPesquisa.DefaultField = 2;
        dialog.parametrosPesquisa.DefaultOperator = comparison;
        namedChild<QRadioButton>(&dialog, "RadioIdentico")->setChecked(true);
        namedChild<QLineEdit>(&dialog, "Word_Search")->setText(word);
        MessageBoxes messages;
        QStringList shown;
        // The callback has to be set up before Open(), which returns after the dialog is closed.
        // It reads the grid first and then rejects the dialog.
        WhenModal act(&dialog, [&] {
            shown = codesShown(namedChild<QTableView>(&dialog, "cxGrid1"));
            dialog.reject();
        });
        dialog.Open();
        // This comes first because QCOMPARE leaves the function on failure: an unexpected message
        // is then reported with its text instead of a mere difference in codes.
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(shown, expected);
        // Checks the hand-written list itself against an answer found without the dialog.
        QCOMPARE(reference(comparison, word), expected);
        checkRowsUnchanged();
    }

    // The single-choice dialog runs the same search from its word box; a single
    // row answers at once, more stay in the grid.
    void hostileWordsAreTextInTheSingleChoiceDialog_data() { hostileWordsAreText_data(); }
    void hostileWordsAreTextInTheSingleChoiceDialog()
    {
        QFETCH(bool, conforming);
        QFETCH(int, comparison);
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        setConforming(conforming);

        TF_PesquisaGlobal7 dialog(*m_conn);
        namedChild<QRadioButton>(&dialog, "RadioIdentico")->setChecked(true);
        MessageBoxes messages;
        QStringList shown;
        WhenModal act(&dialog, [&] {
            auto *box = namedChild<QLineEdit>(&dialog, "Word_Search");
            box->setText(word);
            QTest::keyClick(box, Qt::Key_F3);
            // After F3 a single match has already closed the dialog and becomes the return value
            // of Open(). With no match or several it is still visible, so the codes come from the
            // grid and the dialog is rejected.
            if (dialog.isVisible()) {
                shown = codesShown(namedChild<QTableView>(&dialog, "DBGrid1"));
                dialog.reject();
            }
        });
        const QVariant answer = dialog.Open(kItems, 1, 2, comparison, pgWordSearch, QString());
        // A null answer leaves the codes collected from the grid in place.
        if (!answer.isNull())
            shown = QStringList{answer.toString()};
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(shown, expected);
        checkRowsUnchanged();
    }

private:
    // Backslashes in literals read as escapes, as on servers that keep the old setting.
    void setConforming(bool conforming)
    {
        if (conforming)
            return;
        // SET lasts for the session, and init() opens a new one for each case, so nothing has to
        // be put back.
        data::Query q(*m_conn);
        q.setSql(QStringLiteral("SET standard_conforming_strings = off"));
        q.execute();
        // Reading the setting back proves that the case runs in the mode its row name states.
        q.setSql(QStringLiteral("SELECT current_setting('standard_conforming_strings')"));
        QCOMPARE(q.open().value(0).toString(), QStringLiteral("off"));
    }


    // The rows whose name compares with the word bound as a value of its own, by
    // the engine's position of one text in another: no pattern, no literal.
    QStringList reference(int comparison, const QString &word) const
    {
        const bool server = m_db->engine() == data::Engine::PostgreSQL;
        // Both functions count from 1 and give 0 when the text is absent, hence "= 1" for a name
        // that starts with the word and "> 0" for one that contains it.
        const QString position = server ? QStringLiteral("strpos(nome, :w)") : QStringLiteral("instr(nome, :w)");
        QString where;
        switch (comparison) {
        case Iniciado:
            where = position + QStringLiteral(" = 1");
            break;
        // Takes as many characters from the end as the word has: for "Oi!" and "i!" it starts at 3
        // - 2 + 1 = 2 and compares "i!".
        case Finalizado:
            where = QStringLiteral("substr(nome, length(nome) - length(:w) + 1) = :w");
            break;
        case Contendo:
            where = position + QStringLiteral(" > 0");
            break;
        default:
            where = QStringLiteral("nome = :w");
        }
        // The pattern characters of the LIKE comparisons match any text.
        if (word.contains(QLatin1Char('%')) || word.contains(QLatin1Char('_'))) {
            // Position functions know no wildcards, so such a word is turned into a regular
            // expression and matched against kRows in memory.
            QString pattern;
            for (const QChar c : word) {
                pattern += c == QLatin1Char('%')   ? QStringLiteral(".*")
                         : c == QLatin1Char('_') ? QStringLiteral(".")
                                                 : QRegularExpression::escape(QString(c));
            }
            QStringList out;
            // The open side of the comparison gets ".*": "Lote_" with Iniciado gives ^Lote..*$,
            // and "50%" with Finalizado gives ^.*50.*$.
            const QRegularExpression re(QStringLiteral("^%1%2%3$")
                                            .arg(comparison == Iniciado ? QString() : QStringLiteral(".*"), pattern,
                                                 comparison == Finalizado ? QString() : QStringLiteral(".*")));
            for (const QVariantList &row : kRows) {
                if (re.match(row[1].toString()).hasMatch())
                    out << row[0].toString();
            }
            return out;
        }
        data::Query q(*m_conn);
        q.setSql(QStringLiteral("SELECT codigo FROM item WHERE ") + where + QStringLiteral(" ORDER BY codigo"));
        // One call serves both places where :w stands in the Finalizado condition.
        q.setParam(QStringLiteral("w"), word);
        data::DataSet ds = q.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.value(0).toString();
        return out;
    }

    void checkRowsUnchanged()
    {
        data::Query q(*m_conn);
        q.setSql(QStringLiteral("SELECT codigo, nome FROM item ORDER BY codigo"));
        data::DataSet ds = q.open();
        QList<QVariantList> rows;
        // The conversions bring the values to int and QString, the types used in kRows, whichever
        // types the driver returns.
        for (ds.first(); !ds.eof(); ds.next())
            rows << QVariantList{ds.value(0).toInt(), ds.value(1).toString()};
        // On failure QCOMPARE leaves just this helper, yet the running test is still marked as
        // failed.
        QCOMPARE(rows, kRows);
    }

    // Declared before m_conn, so that it is destroyed after it.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<data::Connection> m_conn;
};

// The dialogs need a full widget application, which QTEST_MAIN creates.
QTEST_MAIN(tst_SearchWord)
#include "tst_searchword.moc"
