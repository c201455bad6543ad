// Reading the filter boxes and the comma lists of the summary texts.
#include "reports/r08/LinhasMemo.h"
#include "reports/r08/ListaDelimitada.h"

#include <QtTest>

// Data-driven checks of two text readers. divideListaDelimitada cuts one text at commas and at
// blanks, which include tabs and line breaks, and honours double quotes. linhasComValor cuts only
// at line ends and keeps each line as typed, dropping those that hold nothing but blanks. Each
// _data slot supplies rows that Qt Test feeds one at a time to the slot of the same name, which
// compares the whole list, order included.
class tst_ListaDelimitada : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void divide_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("itens");

        QTest::newRow("vazio") << QString() << QStringList();
        QTest::newRow("só brancos") << QStringLiteral(" \t ") << QStringList();
        QTest::newRow("vírgula e branco") << QStringLiteral("12, 7,3") << QStringList({"12", "7", "3"});
        QTest::newRow("branco separa") << QStringLiteral("12 7") << QStringList({"12", "7"});
        QTest::newRow("brancos nas pontas") << QStringLiteral("  UE ,CN  ") << QStringList({"UE", "CN"});
        QTest::newRow("vírgulas seguidas") << QStringLiteral("1, ,2") << QStringList({"1", "", "2"});
        QTest::newRow("vírgula no fim") << QStringLiteral("1,") << QStringList({"1", ""});
        // A comma at the very end opens one more empty item, but a blank after it removes that
        // item: "1," gives two items and "1, " only one.
        QTest::newRow("vírgula e branco no fim") << QStringLiteral("1, ") << QStringList({"1"});
        QTest::newRow("vírgula no início") << QStringLiteral(",1") << QStringList({"", "1"});
        QTest::newRow("aspas") << QStringLiteral("\"a b\",c") << QStringList({"a b", "c"});
        QTest::newRow("aspas dobradas") << QStringLiteral("\"x\"\"y\" z") << QStringList({"x\"y", "z"});
        // An opening quote without its partner runs to the end of the text, so the comma stays
        // inside the single item.
        QTest::newRow("aspas sem fim") << QStringLiteral("\"a,b") << QStringList({"a,b"});
        QTest::newRow("controle é branco") << QStringLiteral("3\t12\n7") << QStringList({"3", "12", "7"});
    }

    void divide()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, itens);
        QCOMPARE(r08::divideListaDelimitada(texto), itens);
    }

    void linhasComValor_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("linhas");

        QTest::newRow("vazio") << QString() << QStringList();
        QTest::newRow("linhas em branco puladas") << QStringLiteral("\n  \n\t\n") << QStringList();
        QTest::newRow("como digitadas") << QStringLiteral(" 12\nUE \n\n3") << QStringList({" 12", "UE ", "3"});
        QTest::newRow("CR LF") << QStringLiteral("1\r\n2\r\n") << QStringList({"1", "2"});
        QTest::newRow("nada dividido na linha") << QStringLiteral("1,2") << QStringList({"1,2"});
    }

    void linhasComValor()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, linhas);
        QCOMPARE(r08::linhasComValor(texto), linhas);
    }
};

QTEST_GUILESS_MAIN(tst_ListaDelimitada)
#include "tst_listadelimitada.moc"
