/*
 * Tests the splitting of SQL scripts on plain text, then the reference schema on a real database.
 * Each schema test has its own TestDatabase, so nothing one of them inserts or breaks reaches the
 * next. Columns are proved to exist by selecting them without rows, and their types by reading an
 * inserted row back through a DataSet. The last test makes the creation fail on purpose and checks
 * that none of the tables it asks for can be read afterwards.
 */
#include "TestDatabase.h"
#include "VerifySql.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "schema/demo/ReferenceSchema.h"
#include "schema/demo/SqlScript.h"

#include <QtTest>

using namespace data;

// The reference schema must hold every object and column the module's statements
// name, with column types that give the same field types on every engine.
class tst_ReferenceSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsScriptsAtStatementEnds_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // The closing semicolon and the line breaks around a statement are not part of the result.
        QTest::newRow("two") << "CREATE TABLE a (x INTEGER);\nINSERT INTO a VALUES (1);\n"
                             << QStringList{"CREATE TABLE a (x INTEGER)", "INSERT INTO a VALUES (1)"};
        // The doubled quote in 'it''s;' does not end the text, so the semicolon after it still
        // belongs to the value. Names in double quotes protect their semicolons in the same way.
        QTest::newRow("quoted semicolons") << "INSERT INTO a VALUES ('x;y', 'it''s;');SELECT \"a;b\" FROM t"
                                           << QStringList{"INSERT INTO a VALUES ('x;y', 'it''s;')",
                                                          "SELECT \"a;b\" FROM t"};
        // Of the four semicolons here only the one after SELECT 1 ends a statement. A comment
        // ahead of a statement stays with it, while comments with no statement after them yield no
        // entry.
        QTest::newRow("comments") << "-- a; b\nSELECT 1; /* c; d */\n-- only a comment;\n"
                                  << QStringList{"-- a; b\nSELECT 1"};
        // A body runs until its own opening tag comes again, $$ or $body$, so the three semicolons
        // inside the two bodies split nothing. The second function has no closing semicolon and
        // must be returned all the same.
        QTest::newRow("dollar body") << "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\n"
                                        "CREATE FUNCTION g() RETURNS int AS $body$ SELECT 2; $body$ LANGUAGE sql"
                                     << QStringList{"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql",
                                                    "CREATE FUNCTION g() RETURNS int AS $body$ SELECT 2; $body$ LANGUAGE sql"};
        // If $1 were taken for the start of a quoted body, the rest of the script would be
        // swallowed and one statement would come back where two are expected.
        QTest::newRow("positional parameter is no tag") << "SELECT $1; SELECT 2" << QStringList{"SELECT $1", "SELECT 2"};
    }
    void splitsScriptsAtStatementEnds()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        // The lists are compared whole, so the number of statements, their order and their exact
        // text all count.
        QCOMPARE(schema::splitSqlScript(script), statements);
    }

    // Each row: a host object as the statements name it, and the columns they read.
    void holdsEveryColumnTheStatementsName_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("columns");
        QTest::newRow("empresa") << "voran_fis.empresa" << "codigo_empresa, logotipo, sif, cidade, uf";
        QTest::newRow("linha_producao") << "voran_pcp.linha_producao"
                                        << "id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo, sif, local_producao";
        QTest::newRow("camara") << "voran_mat.camara"
                                << "id_camara, codigo_camara, numero_camara, descricao, ativo, tipo_camara";
        QTest::newRow("almoxarifado") << "voran_mat.almoxarifado" << "codigo_almoxarifado, codigo_empresa";
        QTest::newRow("endereco_almoxarifado") << "voran_mat.endereco_almoxarifado"
                                               << "id_endereco_almoxarifado, codigo_almoxarifado, id_camara";
        QTest::newRow("destino_abate") << "voran_pec.destino_abate"
                                       << "id_destino_abate, sigla, descricao, ativo, tipo_destino, prioridade, limite_ph";
        QTest::newRow("dia") << "voran_pec.dia" << "id_dia, numero_dia, desclassificado";
        QTest::newRow("historico_abertura_camara")
            << "voran_pec.historico_abertura_camara"
            << "id_historico_abertura_camara, id_camara, data_abate, data_fechamento_camara, maturacao";
        QTest::newRow("historico_anomalia") << "voran_pec.historico_anomalia"
                                            << "id_registro_abate, ponto_controle, resultado_classificacao, banda";
        QTest::newRow("lote_abate") << "voran_pec.lote_abate"
                                    << "id_lote_abate, sequencia, data, id_ordem_compra_gado, id_destino_abate";
        QTest::newRow("motivo_desclassificacao") << "voran_pec.motivo_desclassificacao" << "sigla, codigo, descricao";
        QTest::newRow("ordem_compra_gado") << "voran_pec.ordem_compra_gado"
                                           << "id_ordem_compra_gado, codigo_empresa, id_linha_producao";
        QTest::newRow("parametros") << "voran_pec.parametros"
                                    << "codigo_empresa, data_emissao_relatorio, utiliza_desclassificacao_banda";
        QTest::newRow("registro_abate")
            << "voran_pec.registro_abate"
            << "id_registro_abate, codigo_empresa, data_abate, sequencia_abate, id_lote_abate, id_dia, numero_brinco,"
               " id_tipificacao, id_tipificacao_b, id_endereco_almoxarifado, id_endereco_almoxarifado_b,"
               " procedencia_camara, procedencia_camara_b, procedencia_classfinal, procedencia_classfinal_b,"
               " resultado_classificacao, motivo_desclassificacao";
        QTest::newRow("tipificacao_gado") << "voran_pec.tipificacao_gado"
                                          << "id_tipificacao_gado, graxaria, motivo_desclassificacao";
        QTest::newRow("v_descricao_ponto_controle") << "voran_pec.v_descricao_ponto_controle" << "ponto_controle, ordem";
        QTest::newRow("clausula_in") << "voran.clausula_in" << "chave, numero, data, caracter";
        // No column of dual is named here, so a constant is selected and the row proves just that
        // the object can be read.
        QTest::newRow("dual") << "dual" << "1";
    }
    void holdsEveryColumnTheStatementsName()
    {
        QFETCH(QString, object);
        QFETCH(QString, columns);
        TestDatabase db;
        db.createReferenceSchema();
        auto c = db.connection();
        Query q(*c);
        // The condition is false for every row, yet the engine must still resolve each name. For
        // dia this gives SELECT id_dia, numero_dia, desclassificado FROM voran_pec.dia WHERE 1 =
        // 0, which fails if a column is missing, even on an empty table.
        q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns, object));
        try {
            QCOMPARE(q.open().recordCount(), 0);
        } catch (const base::Error &e) {
            // Catching the error here puts the database's own message, which tells what could not
            // be resolved, into the test's failure.
            QFAIL(qPrintable(e.message()));
        }
    }

    void columnTypesGiveTheModulesFieldTypes()
    {
        TestDatabase db;
        db.createReferenceSchema();
        // The ear tag value 105000012345678 is too large for 32 bits, so a column or a conversion
        // of that width would lose digits and fail the last check of this test.
        db.insert(QStringLiteral("voran_pec.registro_abate"),
                  {"id_registro_abate", "codigo_empresa", "data_abate", "data_hora_abate", "sequencia_abate",
                   "id_lote_abate", "numero_brinco", "ph", "resultado_classificacao"},
                  {{1, 1, QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(6, 30)), 1, 10,
                    QVariant(105000012345678LL), 5.75, "EX"}});
        // The statement below joins the two tables without a condition. One animal and one chamber
        // give exactly one row; without the chamber there would be no row to read values from.
        db.insert(QStringLiteral("voran_mat.camara"),
                  {"id_camara", "codigo_camara", "numero_camara", "descricao", "tipo_camara", "ativo"},
                  {{1, 101, 1, "Câmara 1", "C", 1}});
        auto c = db.connection();
        Query q(*c);
        q.setSql(QStringLiteral("SELECT r.*, c.ativo, c.numero_camara FROM voran_pec.registro_abate r, voran_mat.camara c"));
        DataSet ds = q.open();
        // A column that holds only a day must still come back as DateTime. The names are in upper
        // case here and in lower case in the value checks, and both spellings have to find the
        // column.
        QCOMPARE(ds.fieldByName(QStringLiteral("DATA_ABATE")).type, FieldType::DateTime);
        QCOMPARE(ds.fieldByName(QStringLiteral("DATA_HORA_ABATE")).type, FieldType::DateTime);
        QCOMPARE(ds.fieldByName(QStringLiteral("PH")).type, FieldType::Double);
        QCOMPARE(ds.fieldByName(QStringLiteral("NUMERO_BRINCO")).type, FieldType::Integer);
        // The insert above gives no id_dia, so the type has to come from the column and not from a
        // stored number.
        QCOMPARE(ds.fieldByName(QStringLiteral("ID_DIA")).type, FieldType::Integer);
        QCOMPARE(ds.fieldByName(QStringLiteral("ATIVO")).type, FieldType::Integer);
        QCOMPARE(ds.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).type, FieldType::Text);
        // The date was inserted without a time and must read as midnight of that day.
        QCOMPARE(ds.value(QStringLiteral("data_abate")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        QCOMPARE(ds.value(QStringLiteral("ph")).toDouble(), 5.75);
        QCOMPARE(ds.value(QStringLiteral("numero_brinco")).toLongLong(), 105000012345678LL);
    }

    void fixedRowsAreThere()
    {
        TestDatabase db;
        db.createReferenceSchema();
        auto c = db.connection();
        Query q(*c);
        // Both values come back in one row. The subquery on relogio_servidor stands where a single
        // value is expected, so that table is meant to hold one row.
        q.setSql(QStringLiteral("SELECT (SELECT count(*) FROM dual) AS duals,"
                                " (SELECT deslocamento_segundos FROM voran.relogio_servidor) AS deslocamento FROM dual"));
        DataSet ds = q.open();
        // A statement that selects from dual gives as many rows as dual holds: a second row would
        // double its results and an empty table would give none.
        QCOMPARE(ds.value(QStringLiteral("duals")).toInt(), 1);
        QCOMPARE(ds.value(QStringLiteral("deslocamento")).toInt(), 0);
    }

    void aFailedCreationLeavesNothingBehind()
    {
        // The schema is not created beforehand as in the tests above, since the creation itself is
        // under test.
        TestDatabase db;
        // A table of the last script already exists: the creation fails there.
        if (db.engine() == Engine::PostgreSQL)
            db.exec(QStringLiteral("CREATE SCHEMA voran_pec"));
        // On PostgreSQL the schema has to exist before a table can be put into it, hence the order
        // of these two statements.
        db.exec(QStringLiteral("CREATE TABLE voran_pec.historico_abertura_camara (x INTEGER)"));
        auto c = db.connection();
        try {
            schema::createReferenceSchema(*c);
            // Reached only if nothing was thrown. QFAIL records the failure and returns, so it
            // does not end up in the handler below.
            QFAIL("created over an existing table");
        } catch (const base::Error &e) {
            QCOMPARE(e.kind(), base::Error::Kind::Database);
            // The script's name in the message shows that the creation got as far as the intended
            // table and did not stop earlier for another reason.
            QVERIFY2(e.message().contains(QLatin1String("05_voran_pec.sql")), qPrintable(e.message()));
        }
        // Reading each of these must fail with a database error, whichever script creates it. A
        // creation undone only in part would leave one of them readable.
        for (const char *table : {"voran_fis.empresa", "dual", "voran_pec.registro_abate"}) {
            Query q(*c);
            q.setSql(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
            R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, q.open());
        }
    }
};

// The moc output follows because the test class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ReferenceSchema)
#include "tst_referenceschema.moc"
