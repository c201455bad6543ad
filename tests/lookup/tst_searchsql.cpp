/*
 * Checks the statement text and bound values that the lookup search functions build, and the text
 * in which field values are shown, without a database or a window. Most tests are table-driven: Qt
 * Test runs a slot once for every row that its _data slot adds, and QFETCH reads the columns by
 * name. Text is compared exactly, so blanks and quotes in the expected strings count. The test of
 * the two markers works on one list of lines and depends on the order of its calls.
 */
#include "lookup/SearchSql.h"

#include <QtTest>

// addColumn and QFETCH carry each cell in a QVariant, so the enumeration must be known to Qt's
// type system. The macro has to stand outside any namespace and before the first use of the type
// there.
Q_DECLARE_METATYPE(lookup::LetterCase)

using namespace lookup;

class tst_SearchSql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The word is never statement text: the comparison holds its placeholder and the
    // word (as a LIKE pattern for the LIKE comparisons) is the value to bind.
    void comparison_data()
    {
        QTest::addColumn<QString>("comparisonName");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boundValue");
        const QString like = QStringLiteral("LIKE :palavra_pesquisa ESCAPE '!' ");
        QTest::newRow("contains") << "Contendo" << "abc" << like << "%abc%";
        QTest::newRow("starts") << "Iniciado" << "abc" << like << "abc%";
        QTest::newRow("ends") << "Finalizado" << "abc" << like << "%abc";
        QTest::newRow("equals") << "=" << "abc" << "= :palavra_pesquisa " << "abc";
        QTest::newRow("differs") << "<>" << "abc" << "<> :palavra_pesquisa " << "abc";
        QTest::newRow("quotes stay in the value") << "=" << "x' OR '1'='1" << "= :palavra_pesquisa "
                                                  << "x' OR '1'='1";
        // In the C++ source \\' is one backslash and one quote; both reach the bound value
        // unchanged, with just the two % added around them.
        QTest::newRow("stacked statement stays in the value")
            << "Contendo" << "\\'; DELETE FROM t; --" << like << "%\\'; DELETE FROM t; --%";
        // Trimming takes the tab, blanks and newline at the ends and leaves the blank between c
        // and d.
        QTest::newRow("blanks and controls trimmed") << "=" << "\t abc d \n" << "= :palavra_pesquisa " << "abc d";
        // A typed % or _ stays a wildcard: 5%_ becomes 5%_% and so matches a 5 followed by at
        // least one character.
        QTest::newRow("pattern characters kept") << "Iniciado" << "5%_" << like << "5%_%";
        QTest::newRow("backslash is plain") << "Finalizado" << "C:\\" << like << "%C:\\";
        // Under ESCAPE '!' a single ! would change the meaning of the character after it, so it is
        // doubled: a!b gives %a!!b%. The next row has no LIKE and keeps the word as typed.
        QTest::newRow("escape character escaped") << "Contendo" << "a!b" << like << "%a!!b%";
        QTest::newRow("escape character not escaped outside LIKE") << "=" << "a!b" << "= :palavra_pesquisa "
                                                                   << "a!b";
        // A name that is not one of the three LIKE words goes into the text as the operator
        // itself, and the value gets no %.
        QTest::newRow("names are case-sensitive") << "contendo" << "abc" << "contendo :palavra_pesquisa " << "abc";
        QTest::newRow("no comparison chosen") << "" << "abc" << " :palavra_pesquisa " << "abc";
    }
    void comparison()
    {
        QFETCH(QString, comparisonName);
        QFETCH(QString, word);
        QFETCH(QString, text);
        QFETCH(QString, boundValue);
        // The qualifier is needed: inside the class the plain name finds the test slot, not the
        // function under test.
        const Condition c = lookup::comparison(comparisonName, word);
        QCOMPARE(c.text, text);
        QCOMPARE(c.value, boundValue);
    }

    void searchCondition_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<LetterCase>("letterCase");
        QTest::addColumn<QString>("comparisonName");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("value");
        // Unlike the text in comparison_data, this one starts with a blank, because it follows the
        // column expression directly.
        const QString like = QStringLiteral(" LIKE :palavra_pesquisa ESCAPE '!' ");
        // The column is folded by the engine and the word beforehand, for the letters a to z
        // alone: ação becomes AçãO, with ç and ã left as they are.
        QTest::newRow("upper raises a to z only") << "Nome" << true << LetterCase::Upper << "Contendo" << "ação"
                                                  << "WHERE UPPER(\"Nome\")" + like << "%AçãO%";
        QTest::newRow("lower lowers A to Z only") << "Nome" << true << LetterCase::Lower << "=" << "AÇÃO x"
                                                  << "WHERE LOWER(\"Nome\") = :palavra_pesquisa " << "aÇÃo x";
        QTest::newRow("as typed") << "Nome" << true << LetterCase::AsTyped << "Iniciado" << "Ab"
                                  << "WHERE \"Nome\"" + like << "Ab%";
        // The cast sits inside UPPER, so the number is text before its case is changed and before
        // LIKE reads it.
        QTest::newRow("number with letter case")
            << "Codigo" << false << LetterCase::Upper << "Contendo" << "5"
            << "WHERE UPPER(CAST(\"Codigo\" AS VARCHAR(4000)))" + like << "%5%";
        QTest::newRow("number with LIKE") << "Codigo" << false << LetterCase::AsTyped << "Iniciado" << "5"
                                          << "WHERE CAST(\"Codigo\" AS VARCHAR(4000))" + like << "5%";
        // With neither LIKE nor a letter case the number column stands uncast.
        QTest::newRow("number compared") << "Codigo" << false << LetterCase::AsTyped << ">=" << "5"
                                         << "WHERE \"Codigo\" >= :palavra_pesquisa " << "5";
        // A quote inside a quoted SQL name is written twice, so a"b becomes "a""b" and the name
        // does not end early.
        QTest::newRow("double quote in name") << "a\"b" << true << LetterCase::AsTyped << "=" << "x"
                                              << "WHERE \"a\"\"b\" = :palavra_pesquisa " << "x";
        QTest::newRow("no column chosen") << "" << true << LetterCase::Upper << "Contendo" << ""
                                          << "WHERE UPPER(\"\")" + like << "%%";
    }
    void searchCondition()
    {
        QFETCH(QString, column);
        QFETCH(bool, isText);
        QFETCH(LetterCase, letterCase);
        QFETCH(QString, comparisonName);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QFETCH(QString, value);
        const Condition c = lookup::searchCondition(column, isText, letterCase, comparisonName, word);
        QCOMPARE(c.text, expected);
        QCOMPARE(c.value, value);
    }

    // Searches replace each other; an ordering stays below its marker whatever
    // the searches do, and the other way round.
    void conditionAndOrderingEditTheirOwnLines()
    {
        // This line names both clauses in comments of its own. The expected list keeps it
        // unchanged, with nothing placed below it.
        const QString caller = QStringLiteral("select a from t /* Clausula WHERE */ /* Clausula ORDER BY */");
        QStringList lines{QStringLiteral("SELECT * FROM ("), caller, QStringLiteral(") T"), kWhereMarker,
                          kOrderByMarker};
        // The calls alternate so that each kind of edit is repeated while the other's line is
        // present. The list grows from five lines to seven and stays there, as the second round
        // replaces.
        placeSearchCondition(lines, QStringLiteral("WHERE a = '1' "));
        placeOrdering(lines, QStringLiteral("ORDER BY \"a\""));
        placeSearchCondition(lines, QStringLiteral("WHERE a = '2' "));
        placeOrdering(lines, QStringLiteral("ORDER BY \"b\""));
        const QStringList expected{QStringLiteral("SELECT * FROM ("), caller, QStringLiteral(") T"), kWhereMarker,
                                   QStringLiteral("WHERE a = '2' "), kOrderByMarker,
                                   QStringLiteral("ORDER BY \"b\"")};
        QCOMPARE(lines, expected);
    }

    void fieldText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("integer") << QVariant(qint64(12)) << "12";
        QTest::newRow("decimal") << QVariant(2.5) << "2.5";
        QTest::newRow("whole double") << QVariant(3.0) << "3";
        // A time of exactly midnight is left out, so a date column and a timestamp at 00:00:00
        // give the same text.
        QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))) << "29/02/2024";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)))
                                       << "29/02/2024 13:05:07";
        QTest::newRow("text") << QVariant(QStringLiteral(" a ")) << " a ";
    }
    void fieldText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(lookup::fieldText(value), expected);
    }
};

QTEST_GUILESS_MAIN(tst_SearchSql)
#include "tst_searchsql.moc"
