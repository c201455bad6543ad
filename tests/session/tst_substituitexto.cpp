/*
 * Checks the text replacement behind the report queries: SubstituiTexto on a single string, and
 * SubstituiSQL on the lines of a query. Only the SQL text is compared, so the connection is given
 * no database and nothing is executed.
 */
#include "data/Connection.h"
#include "data/Query.h"
#include "session/RotinasBanco.h"

#include <QtTest>

using session::SubstituiSQL;
using session::SubstituiTexto;

class tst_SubstituiTexto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The search resumes behind what was just replaced. "aa" with a replaced by aa therefore ends
    // as "aaaa" instead of growing for ever, and in "aaa" the first two letters become b and the
    // last one stays, giving "ba".
    void replacesEveryOccurrence_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("antigo");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("every occurrence") << "aXbXc" << "X" << "YY" << "aYYbYYc";
        QTest::newRow("inserted text is not searched again") << "aa" << "a" << "aa" << "aaaa";
        QTest::newRow("empty old part is never found") << "abc" << "" << "Z" << "abc";
        QTest::newRow("letter case matters") << "Filtro filtro" << "filtro" << "F" << "Filtro F";
        QTest::newRow("not found") << "abc" << "d" << "e" << "abc";
        QTest::newRow("removal") << "a--b--" << "--" << "" << "ab";
        QTest::newRow("non-overlapping, left to right") << "aaa" << "aa" << "b" << "ba";
    }

    void replacesEveryOccurrence()
    {
        QFETCH(QString, texto);
        QFETCH(QString, antigo);
        QFETCH(QString, novo);
        QFETCH(QString, esperado);
        QCOMPARE(SubstituiTexto(texto, antigo, novo), esperado);
    }

    // A marker is replaced only where it stands whole within one line, there at each occurrence.
    // The one split between the third and fourth lines must stay as it is, so a marker must not be
    // broken across two add calls.
    void substituiSqlWorksLineByLine()
    {
        data::Connection connection;
        data::Query q(connection);
        q.add(QStringLiteral("SELECT 1 FROM t"));
        q.add(QStringLiteral("WHERE a = 1 /*FILTRO_ID_CAMARAS*/ OR /*FILTRO_ID_CAMARAS*/"));
        q.add(QStringLiteral("AND b = 2 /*FILTRO_"));
        q.add(QStringLiteral("ID_CAMARAS*/"));
        SubstituiSQL(q, QStringLiteral("/*FILTRO_ID_CAMARAS*/"), QStringLiteral("AND c IN (1, 2)"));
        QCOMPARE(q.sql(), QStringList({
                              "SELECT 1 FROM t",
                              "WHERE a = 1 AND c IN (1, 2) OR AND c IN (1, 2)",
                              "AND b = 2 /*FILTRO_",
                              "ID_CAMARAS*/",
                          }));
    }
};

QTEST_GUILESS_MAIN(tst_SubstituiTexto)
#include "tst_substituitexto.moc"
