/*
 * Drives the lookup dialog through its modal Open() call with simulated keys and clicks, and
 * checks the value it answers. Open() blocks until the dialog closes, so each test first sets up a
 * WhenModal with its steps and only then calls Open(); the steps run inside the dialog's event
 * loop and normally end by closing it. Each test function, and each data row of one, gets its own
 * database, connection and dialog.
 */
#include "LookupTestSupport.h"
#include "TestDatabase.h"
#include "VerifySql.h"
#include "base/Error.h"
#include "lookup/TF_PesquisaGlobal7.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// The names differ in the points a search or an ordering can trip over: case and accents, a quote,
// the wildcards % and _, and a NULL. "lote" finds rows 5, 6 and 8, while "lote 8" finds only row
// 8.
const char *const kFixture =
    "CREATE TABLE item (codigo INTEGER, nome VARCHAR(60), grupo VARCHAR(20), ordem INTEGER);\n"
    "INSERT INTO item VALUES (1, 'AÇÃO', 'A', 1);\n"
    "INSERT INTO item VALUES (2, 'ação', 'A', 2);\n"
    "INSERT INTO item VALUES (3, 'O''Brien', 'B', 3);\n"
    "INSERT INTO item VALUES (4, 'Taxa 50%', 'B', 4);\n"
    "INSERT INTO item VALUES (5, 'Lote_7', 'C', 5);\n"
    "INSERT INTO item VALUES (6, 'Lote 7', 'C', 6);\n"
    "INSERT INTO item VALUES (7, NULL, 'C', 7);\n"
    "INSERT INTO item VALUES (8, 'Lote 8', 'C', 8);\n";

// The quoted aliases become the grid's titles. Open() counts these columns from 1, so 1 is Codigo
// and 2 is Nome.
const QString kItems = QStringLiteral("select i.codigo \"Codigo\", i.nome \"Nome\", i.grupo \"Grupo\" from item i");

} // namespace

class tst_TF_PesquisaGlobal7 : public QObject, protected LookupFixture<TF_PesquisaGlobal7>
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(kFixture); }
    void cleanup() { tearDown(); }

    // Browse only: no search controls, F3 does nothing, the grid has the focus
    // and Enter answers the selected row's value in the column's own type.
    void browseOnly()
    {
        // Created before Open() so that the opening query is counted: the count is 1 once the
        // window is up, and must still be 1 after F3.
        StatementCounter runs(*m_conn, QStringLiteral("from item i"));
        WhenModal act(m_dialog.get(), [&] {
            QVERIFY(child<QWidget>("Panel1")->isHidden());
            QVERIFY(child<QToolButton>("B_Localiza")->isHidden());
            QVERIFY(grid()->hasFocus());
            QCOMPARE(runs.count, 1);
            QTest::keyClick(grid(), Qt::Key_F3);
            QCOMPARE(runs.count, 1);
            // The selection starts on the first row, so two steps down reach code 3, the value
            // expected below.
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        const QVariant answer = m_dialog->Open(kItems, 1, 2, 3, pgSingle, QStringLiteral(" Codigo "));
        QCOMPARE(answer.typeId(), QMetaType::LongLong);
        QCOMPARE(answer.toLongLong(), 3);
    }

    void doubleClickAnswersTheRowUnderTheCursor()
    {
        WhenModal act(m_dialog.get(), [&] {
            // Row 3 counts from 0 and is the fourth row, 'Taxa 50%'. The click lands in the Codigo
            // column, yet the answer is the name, because Open() is told to answer column 2.
            const QRect cell = grid()->visualRect(grid()->model()->index(3, 0));
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QCOMPARE(m_dialog->Open(kItems, 2, 2, 3, pgWordSearch, QStringLiteral("Codigo")),
                 QVariant(QStringLiteral("Taxa 50%")));
    }

    void nullAnswers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("key");
        QTest::newRow("cancelled") << kItems << int(Qt::Key_Escape);
        QTest::newRow("empty result") << kItems + QStringLiteral(" where 1 = 0") << int(Qt::Key_Return);
        QTest::newRow("null value") << kItems + QStringLiteral(" where i.codigo = 7") << int(Qt::Key_Return);
    }
    void nullAnswers()
    {
        QFETCH(QString, sql);
        QFETCH(int, key);
        // All three cases must give a null answer; ran() then shows that the null came from a
        // dialog that was really open.
        WhenModal act(m_dialog.get(), [&] { QTest::keyClick(grid(), Qt::Key(key)); });
        const QVariant answer = m_dialog->Open(sql, 2, 2, 3, pgSingle, QString());
        QVERIFY(act.ran());
        QVERIFY(answer.isNull());
    }

    // ROWID gets no visible column and no search entry, yet it is answered; the
    // preselected column stays the same one once ROWID leaves the list.
    void rowIdIsCarriedButNeverShown_data()
    {
        QTest::addColumn<int>("defaultField");
        QTest::addColumn<int>("selected");
        // Column 2 is Nome, which becomes entry 0 of the search list once ROWID is left out.
        // Column 1 is ROWID, and column 4 lies past the two selected, so neither has an entry and
        // the index is -1.
        QTest::newRow("after ROWID") << 2 << 0;
        QTest::newRow("ROWID itself") << 1 << -1;
        QTest::newRow("beyond the list") << 4 << -1;
    }
    void rowIdIsCarriedButNeverShown()
    {
        QFETCH(int, defaultField);
        QFETCH(int, selected);
        const QString sql = QStringLiteral("select i.codigo \"ROWID\", i.nome \"Nome\" from item i");
        WhenModal act(m_dialog.get(), [&] {
            QCOMPARE(visibleTitles(), QStringList{QStringLiteral("Nome")});
            auto *columns = child<QComboBox>("ComboBox1");
            QCOMPARE(columns->count(), 1);
            QCOMPARE(columns->itemText(0), QStringLiteral("Nome"));
            QCOMPARE(columns->currentIndex(), selected);
            // Two of the data rows open with no column selected, and the search below needs one.
            columns->setCurrentIndex(0);
            // A search with exactly one row confirms at once.
            child<QComboBox>("ComboBox2")->setCurrentIndex(3);
            QTest::keyClicks(wordBox(), QStringLiteral("lote 8"));
            QTest::keyClick(wordBox(), Qt::Key_Return);
        });
        // Answers column 1, the hidden ROWID, so the single match 'Lote 8' gives 8 although the
        // grid shows only names.
        QCOMPARE(m_dialog->Open(sql, 1, defaultField, 3, pgWordSearch, QStringLiteral("Nome")),
                 QVariant(qint64(8)));
    }

    // The condition and the ordering have lines of their own: a title click keeps
    // the search, a search keeps the ordering.
    void titleClickAndSearchKeepEachOther()
    {
        WhenModal act(m_dialog.get(), [&] {
            QCOMPARE(codesShown(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
            QTest::keyClicks(wordBox(), QStringLiteral("lote"));
            QTest::keyClick(wordBox(), Qt::Key_Return);
            QCOMPARE(codesShown(), (QStringList{"5", "6", "8"}));
            // Orders by Nome: a space sorts before an underscore, so 'Lote 7' and 'Lote 8' come
            // ahead of 'Lote_7', giving 6, 8, 5.
            clickTitle(1);
            QCOMPARE(codesShown(), (QStringList{"6", "8", "5"}));
            // Replaces the earlier word instead of adding to it. Six names contain an o in either
            // case; 'Taxa 50%' and the NULL drop out. In the name order kept from the title click,
            // capitals come before small letters, so 'AÇÃO' is first and 'ação' last.
            wordBox()->setText(QStringLiteral("o"));
            QTest::keyClick(wordBox(), Qt::Key_F3);
            QCOMPARE(codesShown(), (QStringList{"1", "6", "8", "5", "3", "2"}));
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        QVERIFY(m_dialog->Open(kItems, 1, 2, 3, pgWordSearch, QStringLiteral("Codigo")).isNull());
        QVERIFY(act.ran());
    }

    void searchWithoutAColumnShowsTheError()
    {
        // Works from a timer of its own, so it can press OK while the F3 key press below is still
        // waiting on the error box.
        MessageBoxes messages;
        WhenModal act(m_dialog.get(), [&] {
            QCOMPARE(child<QComboBox>("ComboBox1")->currentIndex(), -1);
            QTest::keyClick(wordBox(), Qt::Key_F3);
            QVERIFY(m_dialog->isVisible());
            QCOMPARE(codesShown(), QStringList());
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        // Column 9 is beyond the three selected, which leaves the search list with no current
        // entry.
        m_dialog->Open(kItems, 1, 9, 3, pgWordSearch, QString());
        QCOMPARE(messages.texts.size(), 1);
        QCOMPARE(messages.icons.value(0), QMessageBox::Critical);
    }

    void failingStatementReachesTheCaller()
    {
        // Only a way out should the dialog open after all; the error must leave Open() before the
        // window is shown, which the ran() check confirms.
        WhenModal act(m_dialog.get(), [&] { m_dialog->reject(); });
        R08_VERIFY_THROWS_KIND(base::Error::Kind::Database,
                               m_dialog->Open(QStringLiteral("select nada from item"), 1, 1, 3, pgSingle, QString()));
        QVERIFY(!act.ran());
    }

private:
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_dialog.get(), name);
    }
    QTableView *grid() const { return child<QTableView>("DBGrid1"); }
    QLineEdit *wordBox() const { return child<QLineEdit>("Word_Search"); }

    QStringList visibleTitles() const
    {
        QStringList out;
        for (int c = 0; c < grid()->model()->columnCount(); ++c) {
            if (!grid()->isColumnHidden(c))
                out << grid()->model()->headerData(c, Qt::Horizontal).toString();
        }
        return out;
    }

    // Hides the helper of the same name that takes a grid. This one reads the first column by
    // position, whatever its title, so it suits statements that select the code first.
    QStringList codesShown() const
    {
        const QAbstractItemModel *m = grid()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    void clickTitle(int column)
    {
        QHeaderView *header = grid()->horizontalHeader();
        // Aims at the middle of the title, since a press near a section's edge can start a resize
        // instead of a click. The position is relative to the header's viewport, which is
        // therefore the widget clicked.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

QTEST_MAIN(tst_TF_PesquisaGlobal7)
#include "tst_TF_PesquisaGlobal7.moc"
