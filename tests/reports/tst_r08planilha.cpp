// The CSV and workbook writers on hand-made tables: what a spreadsheet of the plant's
// office reads from awkward values, and nothing half-written.
#include "LeituraPlanilha.h"
#include "base/Error.h"
#include "reporting/FileBatch.h"
#include "reports/r08/R08Planilha.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using r08::Coluna;
using r08::Tabela;

namespace {

// Three rows that strain different rules: a semicolon, embedded quotes and a line break in the
// text column, with more nulls from row to row. The sheet assertions depend on this layout:
// columns A to D, header in row 1, data in rows 2 to 4, and only Inteiro marked for a total.
// Changing a row or column here changes the cells expected below.
Tabela amostra()
{
    Tabela t;
    t.nome = QStringLiteral("Amostra");
    t.colunas = {{QStringLiteral("Texto")},
                 {QStringLiteral("Inteiro"), Coluna::Tipo::Inteiro, true},
                 {QStringLiteral("pH"), Coluna::Tipo::Decimal},
                 {QStringLiteral("Quando"), Coluna::Tipo::DataHora}};
    t.linhas = {{QStringLiteral("UE;CN"), qint64(105059059000001), 5.8, QDateTime(QDate(2024, 3, 6), QTime(8, 30))},
                {QStringLiteral("diz \"graxaria\""), qint64(2), 6.0, QVariant()},
                {QStringLiteral("duas\nlinhas"), QVariant(), QVariant(), QVariant()}};
    return t;
}

// Each writer on its own, as a batch of one file.
void gravaCsv(const Tabela &tabela, const QString &caminho)
{
    // The test reads the file only after commit(). An error from either step passes through to the
    // caller, which pastaInexistenteNadaGrava relies on.
    reporting::FileBatch arquivos;
    r08::gravaCsv(tabela, caminho, arquivos);
    arquivos.commit();
}

void gravaPlanilha(const QVector<Tabela> &tabelas, const QString &caminho)
{
    reporting::FileBatch arquivos;
    r08::gravaPlanilha(tabelas, caminho, arquivos);
    arquivos.commit();
}

} // namespace

// Each test writes into its own QTemporaryDir, so none depends on another's files or on the order
// of the slots.
class tst_R08Planilha : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvComoAPlanilhaBrasileiraLe()
    {
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("a.csv"));
        gravaCsv(amostra(), caminho);
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The value 6.0 comes out as a bare 6, and the three nulls of the last row leave three
        // semicolons with nothing between them. Rows end in CRLF, while the line break inside the
        // quoted cell stays a lone line feed.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("Texto;Inteiro;pH;Quando\r\n"
                                "\"UE;CN\";105059059000001;5,8;06/03/2024 08:30\r\n"
                                "\"diz \"\"graxaria\"\"\";2;6;\r\n"
                                "\"duas\nlinhas\";;;\r\n"));
    }

    // A text that a spreadsheet would evaluate gets an apostrophe; numbers, and a
    // sign that is not at the start, stay as they are.
    void csvNaoDeixaTextoVirarFormula_data()
    {
        // Each row wraps its value in QVariant because Qt Test matches the streamed type against
        // the column's; a bare QString would not fit.
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<Coluna::Tipo>("tipo");
        QTest::addColumn<QString>("campo");
        // Both rules meet here: the apostrophe goes inside the surrounding quotes, directly before
        // the equals sign, and the quotes of the text itself are doubled.
        QTest::newRow("igual") << QVariant(QStringLiteral("=HYPERLINK(\"x\")")) << Coluna::Tipo::Texto
                               << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("mais") << QVariant(QStringLiteral("+1+2")) << Coluna::Tipo::Texto << "'+1+2";
        QTest::newRow("menos") << QVariant(QStringLiteral("-2+3")) << Coluna::Tipo::Texto << "'-2+3";
        QTest::newRow("arroba") << QVariant(QStringLiteral("@SUM(A1)")) << Coluna::Tipo::Texto << "'@SUM(A1)";
        QTest::newRow("com ponto e vírgula") << QVariant(QStringLiteral("=1;2")) << Coluna::Tipo::Texto
                                             << "\"'=1;2\"";
        QTest::newRow("sinal no meio") << QVariant(QStringLiteral("UE-CN")) << Coluna::Tipo::Texto << "UE-CN";
        // Starts with a minus like the text -2+3, but in a numeric column, so no apostrophe is
        // added.
        QTest::newRow("inteiro negativo") << QVariant(qint64(-5)) << Coluna::Tipo::Inteiro << "-5";
        QTest::newRow("decimal negativo") << QVariant(-5.5) << Coluna::Tipo::Decimal << "-5,5";
    }

    void csvNaoDeixaTextoVirarFormula()
    {
        QFETCH(QVariant, valor);
        QFETCH(Coluna::Tipo, tipo);
        QFETCH(QString, campo);
        Tabela t;
        t.colunas = {{QStringLiteral("Campo"), tipo}};
        t.linhas = {{valor}};
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("a.csv"));
        gravaCsv(t, caminho);
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("Campo\r\n") + campo + QStringLiteral("\r\n"));
    }

    void planilhaTipadaComTotal()
    {
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("a.xlsx"));
        // Keeps the columns, and with them the total, but no rows. Being second in the list, it
        // becomes sheet2.xml.
        Tabela vazia = amostra();
        vazia.nome = QStringLiteral("Vazia");
        vazia.linhas.clear();
        gravaPlanilha({amostra(), vazia}, caminho);

        const QByteArray folha = parteDoZip(caminho, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Numbers as numbers (15 digits kept), the date as its serial, empty cells
        // absent, and the total as a formula with its value.
        QVERIFY2(folha.contains("<c r=\"B2\" s=\"2\"><v>105059059000001</v></c>"), folha.constData());
        QVERIFY2(folha.contains("<c r=\"C2\" s=\"3\"><v>5.8</v></c>"), folha.constData());
        // 45357 is the day 6 March 2024 and 08:30 is 8.5 / 24 = 0.354166... of a day. The match
        // stops before the closing tag, so the last digits may round either way.
        QVERIFY2(folha.contains("<c r=\"D2\" s=\"4\"><v>45357.35416666666"), folha.constData());
        QVERIFY(!folha.contains("r=\"D3\""));
        // 105059059000001 + 2 = 105059059000003; the null in row 4 adds nothing.
        QVERIFY2(folha.contains("<f>SUM(B2:B4)</f><v>105059059000003</v>"), folha.constData());
        // The filter covers the header and the three data rows, so the total stays outside it.
        QVERIFY(folha.contains("<autoFilter ref=\"A1:D4\"/>"));
        // A table without rows still gets its header and a total of zero.
        const QByteArray vaziaXml = parteDoZip(caminho, QStringLiteral("xl/worksheets/sheet2.xml"));
        QVERIFY2(vaziaXml.contains("<f>0</f><v>0</v>"), vaziaXml.constData());
        // Nothing else left behind, and the permissions any new file of the user gets.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a.xlsx")});
        // Created only after the listing above, which would otherwise count it. Comparing with a
        // real file follows the umask of whoever runs the test instead of a fixed mode.
        QFile comum(dir.filePath(QStringLiteral("comum")));
        QVERIFY(comum.open(QIODevice::WriteOnly));
        QCOMPARE(QFileInfo(caminho).permissions(), QFileInfo(comum).permissions());
    }

    void pastaInexistenteNadaGrava_data()
    {
        QTest::addColumn<bool>("planilha");
        QTest::newRow("xlsx") << true;
        QTest::newRow("csv") << false;
    }

    void pastaInexistenteNadaGrava()
    {
        QFETCH(bool, planilha);
        QTemporaryDir dir;
        // The folder "falta" is never created, so the path has no parent to write into.
        const QString caminho = dir.filePath(QStringLiteral("falta/a.x"));
        try {
            if (planilha)
                gravaPlanilha({amostra()}, caminho);
            else
                gravaCsv(amostra(), caminho);
            QFAIL("a file was written into a missing folder");
        } catch (const base::Error &e) {
            // Only the start of the message is fixed; what follows the path is free to vary.
            QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(caminho)),
                     qPrintable(e.message()));
        }
        // An empty listing also proves that the missing folder was not created on the way.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_R08Planilha)
#include "tst_r08planilha.moc"
