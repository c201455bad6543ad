/*
 * Data-driven tests that pin the exact text and values an engine gets for a statement. Each
 * "_data" slot fills a table, and Qt Test then runs the slot of the same name once per row. The
 * two binding slots share one column layout and one checking helper, so they differ in engine and
 * expected results alone. The later slots check single values written as literals, and how the
 * translation and the role statement depend on the names given. The text object comes from
 * Dialect::textFor, built from an engine and a set of host names.
 */
#include "data/Dialect.h"
#include "data/StatementText.h"
#include "data/UntypedText.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>
#include <cmath>

using namespace data;

// Lets an Engine be stored in a QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, outside the namespaces.
Q_DECLARE_METATYPE(data::Engine)

namespace {

// The host's names as the plant's database spells them.
const HostNames &plantNames()
{
    // The braces fill the members by position, so the order matters: the schema list, the schema
    // put before sysdate() on PostgreSQL, the role, the package prefix, the role function.
    // Swapping two strings would still compile and show up only as wrong texts.
    static const HostNames names{{QStringLiteral("voran"), QStringLiteral("voran_fis"), QStringLiteral("voran_pcp"),
                                  QStringLiteral("voran_mat"), QStringLiteral("voran_pec")},
                                 QStringLiteral("voran"),
                                 QStringLiteral("voran_user"),
                                 QStringLiteral("pkg_"),
                                 QStringLiteral("set_role"),
                                 QString()};
    return names;
}

using Params = QVector<std::pair<QString, QVariant>>;

// Names and types here must match the QFETCH lines in checkBinding, and the columns must exist
// before the first newRow.
void addColumns()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QVariantList>("values");
}

// A failed QCOMPARE returns from this helper, not from the slot that called it, so the call should
// stay the last thing a slot does. The text is compared first; when it differs, the values are not
// looked at.
void checkBinding(Engine engine)
{
    QFETCH(QString, in);
    QFETCH(Params, params);
    QFETCH(QString, out);
    QFETCH(QVariantList, values);
    const BoundStatement bound = Dialect::textFor(engine, plantNames())->bind(in, params);
    QCOMPARE(bound.sql, out);
    QCOMPARE(bound.values, values);
}

// Day and month differ and are both below 13, so swapping them would still give a valid date but a
// visibly different text, 2024-05-03.
const QDate kDay(2024, 3, 5);

} // namespace

// What each engine receives for a statement written once: the host's names and the
// server's words rewritten, every ":name" a bound placeholder, and nothing inside a
// literal, a quoted name or a comment touched.
class tst_StatementText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sqlite_data()
    {
        addColumns();
        const Params none;
        // SQLite loses the schema prefix whatever its case: VORAN_MAT.CAMARA matches "voran_mat"
        // and leaves CAMARA, spelled as it was.
        QTest::newRow("schema") << "select * from voran_pec.registro_abate r, VORAN_MAT.CAMARA c" << none
                                << "select * from registro_abate r, CAMARA c" << QVariantList();
        // The dot between package and function becomes two underscores, making one plain function
        // name once the schema is gone.
        QTest::newRow("package call") << "voran_pec.pkg_lote_abate.nome_pecuarista_lote(l.id)" << none
                                      << "pkg_lote_abate__nome_pecuarista_lote(l.id)" << QVariantList();
        // A package function named without parentheses gets "()" added, since it must still be a
        // call after the rewrite.
        QTest::newRow("package call without arguments") << "x = VORAN.PKG_VORAN.GET_EMPRESA and" << none
                                                        << "x = PKG_VORAN__GET_EMPRESA() and" << QVariantList();
        // USER counts as a whole word only, so r.user_id keeps its name.
        QTest::newRow("clock and user") << "SELECT SYSDATE, TRIM(USER), r.user_id" << none
                                        << "SELECT sysdate(), TRIM(user()), r.user_id" << QVariantList();
        QTest::newRow("aggregate") << "TO_TEXT(WM_CONCAT(NUMERO))" << none << "TO_TEXT(group_concat(NUMERO))"
                                   << QVariantList();
        QTest::newRow("date text stays") << "l.data = '05/03/2024'" << none << "l.data = '05/03/2024'"
                                         << QVariantList();
        QTest::newRow("words inside literals stay")
            << "x LIKE '%USER SYSDATE voran_pec.t :id%' AND y = '05/03/2024 x'" << none
            << "x LIKE '%USER SYSDATE voran_pec.t :id%' AND y = '05/03/2024 x'" << QVariantList();
        // The last comment has no line break after it, so the end of the text must close it as
        // well.
        QTest::newRow("quoted names and comments stay") << "SELECT \"USER\" /* voran.x :id */ FROM voran.t -- SYSDATE"
                                                        << none << "SELECT \"USER\" /* voran.x :id */ FROM t -- SYSDATE"
                                                        << QVariantList();
        // The doubled quote must leave the scan inside the literal: the first USER is text, the
        // second, after the closing quote, is a word to rewrite.
        QTest::newRow("doubled quotes inside a literal") << "'it''s USER' || USER" << none << "'it''s USER' || user()"
                                                         << QVariantList();
        // A "?" is matched by position, so a name used twice needs its value twice: :id, :Id and
        // :nome give 5, 5, x.
        QTest::newRow("a name used twice, any case")
            << "WHERE a = :id AND b = :Id OR c = :nome" << Params{{"ID", qint64(5)}, {"NOME", QStringLiteral("x")}}
            << "WHERE a = ? AND b = ? OR c = ?" << QVariantList{qint64(5), qint64(5), QStringLiteral("x")};
        // Neither "::" nor ":=" may start a placeholder; one taken by mistake would add a "?" and
        // shift the values after it.
        QTest::newRow("cast and assignment are no parameters")
            << "SELECT x::text, y := 1 FROM voran.t WHERE z = :id" << Params{{"ID", 7}}
            << "SELECT x::text, y := 1 FROM t WHERE z = ?" << QVariantList{7};
        QTest::newRow("a value not given is null") << "WHERE a = :nada" << none << "WHERE a = ?"
                                                   << QVariantList{QVariant()};
        // A date-time at midnight is bound as a bare date, 2024-03-05, while any other time keeps
        // its milliseconds, as in 10:00:05.250.
        QTest::newRow("dates as stored")
            << "WHERE d = :d AND t = :t AND m = :m"
            << Params{{"D", kDay}, {"T", QDateTime(kDay, QTime(10, 0, 5, 250))}, {"M", QDateTime(kDay, QTime(0, 0))}}
            << "WHERE d = ? AND t = ? AND m = ?"
            << QVariantList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05 10:00:05.250"),
                            QStringLiteral("2024-03-05")};
        // The untyped wrapper leaves no trace here: the value is bound as plain text. A flag is
        // bound as the number 1.
        QTest::newRow("untyped text and flag")
            << "WHERE a = :a AND b = :b" << Params{{"A", untypedText(QStringLiteral("05/03/2024"))}, {"B", true}}
            << "WHERE a = ? AND b = ?" << QVariantList{QStringLiteral("05/03/2024"), 1};
    }
    void sqlite() { checkBinding(Engine::SQLite); }

    void postgresql_data()
    {
        addColumns();
        const Params none;
        QTest::newRow("schema stays") << "select * from voran_pec.registro_abate r" << none
                                      << "select * from voran_pec.registro_abate r" << QVariantList();
        // Only the dot between package and function is joined; the one after the schema stays,
        // because PostgreSQL keeps the schema.
        QTest::newRow("package call") << "voran_pec.pkg_lote_abate.nome_pecuarista_lote(l.id)" << none
                                      << "voran_pec.pkg_lote_abate__nome_pecuarista_lote(l.id)" << QVariantList();
        QTest::newRow("package call without arguments") << "x = VORAN.PKG_VORAN.GET_EMPRESA and" << none
                                                        << "x = VORAN.PKG_VORAN__GET_EMPRESA() and" << QVariantList();
        // The clock is called through the host's own schema, while USER turns into a built-in
        // expression and needs no prefix.
        QTest::newRow("clock and user") << "SELECT SYSDATE, TRIM(USER), r.user_id" << none
                                        << "SELECT voran.sysdate(), TRIM(upper(session_user)), r.user_id"
                                        << QVariantList();
        QTest::newRow("aggregate") << "TO_TEXT(WM_CONCAT(NUMERO))" << none << "TO_TEXT(voran.wm_concat(NUMERO))"
                                   << QVariantList();
        QTest::newRow("date text stays") << "l.data = '05/03/2024'" << none << "l.data = '05/03/2024'"
                                         << QVariantList();
        QTest::newRow("user inside a literal stays") << "'it''s USER' || USER" << none
                                                     << "'it''s USER' || upper(session_user)" << QVariantList();
        // The line break ends the "--" comment, so of the three :id only the middle one is a
        // parameter. It becomes $1 with a single value.
        QTest::newRow("comments and quoted names stay") << "SELECT \"USER\" -- :id SYSDATE\n, :id /* :id */"
                                                        << Params{{"ID", 3}}
                                                        << "SELECT \"USER\" -- :id SYSDATE\n, CAST($1 AS bigint) /* :id */"
                                                        << QVariantList{3};
        // Each use takes a number of its own, even for a repeated name: :id appears as $1 and $2,
        // and 5 is bound twice. The cast follows the type held by the QVariant, not the column it
        // is compared with.
        QTest::newRow("numbered, each typed by its value")
            << "WHERE a = :id AND b = :id OR c = :nome AND d = :preco"
            << Params{{"ID", qint64(5)}, {"NOME", QStringLiteral("x")}, {"PRECO", 7.25}}
            << "WHERE a = CAST($1 AS bigint) AND b = CAST($2 AS bigint) OR c = CAST($3 AS text) AND d = CAST($4 AS "
               "double precision)"
            << QVariantList{qint64(5), qint64(5), QStringLiteral("x"), 7.25};
        // Without a value there is no type to cast to, so NULL goes into the text and uses up no
        // number: :id is still $1. SQLite binds a null in the same case.
        QTest::newRow("an untyped null is written, not bound")
            << "WHERE a = :nada OR b = :id" << Params{{"ID", 5}} << "WHERE a = NULL OR b = CAST($1 AS bigint)"
            << QVariantList{5};
        QTest::newRow("a cast stays") << "SELECT x::text FROM voran.t WHERE z = :id" << Params{{"ID", 7}}
                                      << "SELECT x::text FROM voran.t WHERE z = CAST($1 AS bigint)" << QVariantList{7};
        // Unlike SQLite, midnight keeps its time part here, because the value's type is a
        // timestamp and not a date.
        QTest::newRow("dates as local wall-clock text")
            << "WHERE d = :d AND t = :t" << Params{{"D", kDay}, {"T", QDateTime(kDay, QTime(0, 0))}}
            << "WHERE d = CAST($1 AS date) AND t = CAST($2 AS timestamp)"
            << QVariantList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05 00:00:00.000")};
        // Untyped text gets a bare $1, leaving the server to work out the type from the expression
        // around it. A flag is cast to integer and bound as 0 or 1.
        QTest::newRow("untyped text takes the type it meets")
            << "WHERE a = :a AND b = :b" << Params{{"A", untypedText(QStringLiteral("05/03/2024"))}, {"B", false}}
            << "WHERE a = $1 AND b = CAST($2 AS integer)" << QVariantList{QStringLiteral("05/03/2024"), 0};
        QTest::newRow("a parameter in a package call")
            << "voran_pec.pkg_lote_abate.nome(:id)" << Params{{"ID", 9}}
            << "voran_pec.pkg_lote_abate__nome(CAST($1 AS bigint))" << QVariantList{9};
    }
    void postgresql() { checkBinding(Engine::PostgreSQL); }

    // Literals for statement texts handed on as text: each one value, read the same
    // whatever the session's settings.
    void literals_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        const Engine s = Engine::SQLite, p = Engine::PostgreSQL;
        QTest::newRow("sqlite null") << s << QVariant() << "NULL";
        QTest::newRow("sqlite whole number") << s << QVariant(qint64(12)) << "12";
        QTest::newRow("sqlite date") << s << QVariant(kDay) << "'2024-03-05'";
        // Follows the same midnight rule as a bound value, so both ways of passing a date-time
        // give the same text.
        QTest::newRow("sqlite midnight is a date") << s << QVariant(QDateTime(kDay, QTime(0, 0))) << "'2024-03-05'";
        QTest::newRow("sqlite quote doubled") << s << QVariant(QStringLiteral("D'a")) << "'D''a'";
        QTest::newRow("postgresql date") << p << QVariant(kDay) << "DATE '2024-03-05'";
        // The value is the four characters a\'b. In an E'' literal the backslash is an escape
        // character, so it is doubled along with the quote.
        QTest::newRow("postgresql backslash") << p << QVariant(QStringLiteral("a\\'b")) << "E'a\\\\''b'";
        // NaN has no numeric literal, so it is written as text and cast.
        QTest::newRow("postgresql not a number") << p << QVariant(std::nan("")) << "CAST('NaN' AS double precision)";
        QTest::newRow("postgresql flag") << p << QVariant(true) << "1";
    }
    void literals()
    {
        QFETCH(Engine, engine);
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(Dialect::textFor(engine, plantNames())->literal(value), literal);
    }

    // The names come from whoever made the connection; without them nothing is renamed.
    void namesAreTheConnections_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<QString>("role");
        // Here "pct_" marks a package and "loja" is the one schema known, so voran_pec.t passes
        // through unchanged. The role goes in upper case into the function call, and :senha is
        // left as a placeholder.
        QTest::newRow("sqlite") << Engine::SQLite << true
                                << "SELECT pct_caixa__saldo(), sysdate() FROM venda, voran_pec.t"
                                << "SELECT abre_papel('CAIXA', :senha)";
        QTest::newRow("postgresql") << Engine::PostgreSQL << true
                                    << "SELECT loja.pct_caixa__saldo(), loja.sysdate() FROM loja.venda, voran_pec.t"
                                    << "SET ROLE caixa";
        // Without a prefix or schema list, pct_caixa.saldo is not recognised as a package call and
        // keeps its dots. SYSDATE is still rewritten, as it is the server's word and not the
        // host's.
        QTest::newRow("sqlite without names") << Engine::SQLite << false
                                              << "SELECT loja.pct_caixa.saldo, sysdate() FROM loja.venda, voran_pec.t"
                                              << "";
        QTest::newRow("postgresql without names")
            << Engine::PostgreSQL << false << "SELECT loja.pct_caixa.saldo, sysdate() FROM loja.venda, voran_pec.t"
            << "SET ROLE ";
    }
    void namesAreTheConnections()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, named);
        QFETCH(QString, translated);
        QFETCH(QString, role);
        const HostNames loja{{QStringLiteral("loja")}, QStringLiteral("loja"), QStringLiteral("caixa"),
                             QStringLiteral("pct_"), QStringLiteral("abre_papel"), QString()};
        const auto text = Dialect::textFor(engine, named ? loja : HostNames{});
        QCOMPARE(text->translate(QStringLiteral("SELECT loja.pct_caixa.saldo, SYSDATE FROM loja.venda, voran_pec.t")),
                 translated);
        QCOMPARE(text->enableRoleStatement(), role);
    }
};

// A guiless main creates no GUI application, so these tests run without a display. The moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_StatementText)
#include "tst_statementtext.moc"
