// "r08 report" writing the day for an archive and for a spreadsheet: the PDF's
// bookmarks and PDF/A metadata, the workbook and the CSV read back and compared with
// the printed report.
#include "LeituraPlanilha.h"
#include "PdfTools.h"
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/mount.h>

namespace {

// The carcass rows a page of the PDF prints: "lot;sequence;side;destination;SISBOV".
QStringList linhasDeCarcacas(const QString &pagina)
{
    QStringList linhas;
    // The lookarounds demand white space or a line end on both sides, so a row is never cut out of
    // a longer word or number. Each text line is scanned with globalMatch because rows may stand
    // side by side on it. "1 12 A EU 123" becomes "1;12;A;EU;123", the same key that the CSV and
    // workbook rows are cut down to later.
    static const QRegularExpression linha(QStringLiteral("(?<!\\S)(\\d+) +(\\d+) +(AB|A|B) +([A-Z]{2}) +(\\d+)(?!\\S)"));
    for (const QString &texto : pagina.split(QLatin1Char('\n'))) {
        for (const QRegularExpressionMatch &m : linha.globalMatch(texto)) {
            linhas.append(QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)}.join(
                QLatin1Char(';')));
        }
    }
    return linhas;
}

// Days since 30/12/1899, as a spreadsheet stores a date-time.
double serialDe(const QDateTime &quando)
{
    // Whole days come from the date and the fraction from the time of day, 86400000 being the
    // milliseconds in a day. 06/03/2024 08:30 gives 45357 + 30600000 / 86400000, about
    // 45357.354167.
    return QDate(1899, 12, 30).daysTo(quando.date()) + quando.time().msecsSinceStartOfDay() / 86400000.0;
}

// A tiny file system of the test's own (tmpfs, 64 KiB) at a folder, made full or
// read-only to give the failures of a real disk. Mounting needs the right to (root);
// without it montado() is false and the test skips.
class DiscoPequeno
{
public:
    explicit DiscoPequeno(const QString &pasta) : m_pasta(QFile::encodeName(pasta))
    {
        // The folder has to exist before mount() can attach a file system to it. A refused mount
        // is not an error here: m_montado stays false, the folder remains an ordinary one, and
        // callers must ask montado() before they fill it or make it read-only.
        QDir().mkpath(pasta);
        m_montado = ::mount("tmpfs", m_pasta.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~DiscoPequeno()
    {
        // A folder that was not mounted must be left alone. MNT_DETACH takes the mount out of the
        // tree even if something still holds a file open in it. In the tests the object is
        // declared after its QTemporaryDir, so it is destroyed first and the temporary folder is
        // removed with no file system left inside.
        if (m_montado)
            ::umount2(m_pasta.constData(), MNT_DETACH);
    }
    // One object owns the mount; a copy would unmount the same folder a second time when
    // destroyed.
    DiscoPequeno(const DiscoPequeno &) = delete;
    DiscoPequeno &operator=(const DiscoPequeno &) = delete;

    bool montado() const { return m_montado; }
    // Takes every free block with a hidden file.
    void enche() const
    {
        // The file stays behind after the function returns, which is what keeps the disk full.
        // Unbuffered writing makes each write() report what the file system really took, not what
        // a buffer accepted.
        QFile enchimento(QFile::decodeName(m_pasta) + QStringLiteral("/.enchimento"));
        if (!enchimento.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray bloco(4096, 'x');
        // Ends at the first write that is short or fails. With 64 KiB in all, no more than 16
        // blocks of 4096 bytes can fit.
        while (enchimento.write(bloco) == bloco.size()) {
        }
    }
    bool somenteLeitura() const
    {
        // MS_REMOUNT changes the flags of the existing mount and keeps its files, so source and
        // type are not needed. Anything the test wants on the disk must be written before this
        // call.
        return ::mount(nullptr, m_pasta.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    // Kept as encoded bytes because mount() and umount2() take a plain char path; enche() decodes
    // it again for QFile.
    QByteArray m_pasta;
    bool m_montado = false;
};

// Every file of a folder with its content, hidden ones included.
QMap<QString, QByteArray> conteudoDaPasta(const QString &pasta)
{
    // Keys are paths relative to the folder, so two snapshots can be compared with one equality
    // that catches a file added, removed or changed. Folders get no entry of their own.
    QMap<QString, QByteArray> conteudo;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened is still listed, with "?" as its content, so its presence
        // counts in the comparison.
        conteudo.insert(QDir(pasta).relativeFilePath(f.fileName()), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return conteudo;
}

} // namespace

// Runs the report program as a user would and judges it by its exit code, its messages and the
// files it leaves. initTestCase makes the database and the connection file that the runs share;
// the other slots do not depend on one another. Tests of successful runs write into m_dir, while
// those that provoke a failure use a temporary folder of their own, so they can compare its whole
// content before and after.
class tst_R08Exportacao : public QObject
{
    Q_OBJECT

private:
    SaidaPrograma roda(const QStringList &args)
    {
        // The connection arguments go before the test's own. The last argument is a path in m_dir
        // where this class never creates a file.
        return rodaR08Report(QStringLiteral(R08_BINARY),
                             QStringList{QStringLiteral("--connection-file"), m_conexao} + args,
                             m_dir.filePath(QStringLiteral("nenhum.conf")));
    }

    // Declared before the database and the path, so it is destroyed after them. The slots that
    // write here use different base names (dia, vazio, arquivo), which keeps one test's files out
    // of another's checks.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_conexao;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The database has to be there first, since its name, user and password go into the
        // connection file. A failed check in this slot makes Qt Test skip the rest.
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
        m_conexao = m_dir.filePath(QStringLiteral("conexao.txt"));
        QFile f(m_conexao);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, before any test starts the
        // program.
        f.write((QStringLiteral("SERVER NAME=") + m_db->database() + QStringLiteral("\nUSER NAME=") + m_db->userName()
                 + QStringLiteral("\nPASSWORD=") + m_db->password() + QStringLiteral("\nDEFAULT COMPANY=1\n"))
                    .toUtf8());
    }

    // The PDF, the workbook and the CSV of one command hold the same rows.
    void mesmoDiaNosTresArquivos_data()
    {
        QTest::addColumn<QStringList>("args");
        // Whether the run prints the "Conforme Para" column; it decides the expected header and
        // whether its legend may appear.
        QTest::addColumn<bool>("conformePara");
        const QString company = QStringLiteral("--company");
        QTest::newRow("empresa por meia-carcaça") << QStringList{company, QStringLiteral("1")} << true;
        QTest::newRow("sem conforme para, lote 1")
            << QStringList{company, QStringLiteral("1"), QStringLiteral("--no-conforme-para"), QStringLiteral("--lot"),
                           QStringLiteral("1")}
            << false;
        QTest::newRow("empresa por carcaça") << QStringList{company, QStringLiteral("2")} << true;
    }

    void mesmoDiaNosTresArquivos()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, conformePara);
        const QString pdf = m_dir.filePath(QStringLiteral("dia.pdf"));
        const QString xlsx = m_dir.filePath(QStringLiteral("dia.xlsx"));
        const QString csv = m_dir.filePath(QStringLiteral("dia.csv"));
        // A single run writes all three files, so they come from the same command. The data rows
        // reuse the file names, each run replacing the files of the one before.
        const SaidaPrograma s = roda(args + QStringList{QStringLiteral("--date"), QStringLiteral("05/03/2024"),
                                                        QStringLiteral("--pdf"), pdf, QStringLiteral("--xlsx"), xlsx,
                                                        QStringLiteral("--csv"), csv});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));

        // The PDF's chambers (from its bookmarks) and the rows printed under each.
        const QStringList paginas = pdftools::pageTexts(pdf);
        // Entries read "title @ page". The last must be the summary on the last page, so at least
        // two entries means at least one chamber.
        const QStringList marcadores = pdftools::outline(pdf);
        QVERIFY(marcadores.size() >= 2);
        QCOMPARE(marcadores.last(), QStringLiteral("Resumo @ %1").arg(paginas.size()));
        QStringList impressas;
        for (const QString &marcador : marcadores.mid(0, marcadores.size() - 1)) {
            const QString camara = marcador.section(QStringLiteral(" @ "), 0, 0);
            // "3 - Câmara Três @ 1" splits into the chamber's name and page 1, which is index 0 in
            // paginas. Only the page the bookmark points to is read, so the fixture's chambers
            // must each fit on one page for the comparison with the CSV to hold.
            for (const QString &linha : linhasDeCarcacas(paginas.at(marcador.section(QStringLiteral(" @ "), 1).toInt() - 1)))
                impressas.append(camara + QLatin1Char(';') + linha);
        }
        QVERIFY(!impressas.isEmpty());

        // The CSV: a header, then one line per printed half, in the printed order.
        QFile arquivoCsv(csv);
        QVERIFY(arquivoCsv.open(QIODevice::ReadOnly));
        const QByteArray bruto = arquivoCsv.readAll();
        QVERIFY(bruto.endsWith("\r\n"));
        QStringList linhasCsv = QString::fromUtf8(bruto).split(QStringLiteral("\r\n"));
        // The closing line break leaves an empty string at the end of the split; kept, it would
        // fail the field count below.
        linhasCsv.removeLast();
        QStringList cabecalho{QStringLiteral("Câmara"), QStringLiteral("Lote"), QStringLiteral("Seq."),
                              QStringLiteral("Banda"), QStringLiteral("Habilitação"), QStringLiteral("SISBOV"),
                              QStringLiteral("Motivo Desclassificação")};
        // The optional column goes between the reason and the closing date, giving nine columns
        // with it and eight without. The date is last either way, which is why later checks use
        // last() and not a fixed index.
        if (conformePara)
            cabecalho.append(QStringLiteral("Conforme Para"));
        cabecalho.append(QStringLiteral("Data Fechamento"));
        QCOMPARE(linhasCsv.takeFirst(), cabecalho.join(QLatin1Char(';')));
        QStringList doCsv;
        for (const QString &linha : linhasCsv) {
            const QStringList campos = linha.split(QLatin1Char(';'));
            QCOMPARE(campos.size(), cabecalho.size());
            // The first six fields form the same key as a printed row: chamber, lot, sequence,
            // side, destination, SISBOV.
            doCsv.append(campos.mid(0, 6).join(QLatin1Char(';')));
            const bool camara3 = campos.first() == QStringLiteral("3 - Câmara Três");
            // Chamber 3 is the one with a closing time in this data; the other chambers must leave
            // the field empty.
            QCOMPARE(campos.last(), camara3 ? QStringLiteral("06/03/2024 08:30") : QString());
        }
        QCOMPARE(doCsv, impressas);

        // The workbook: the same rows, typed; header frozen and filtered.
        const QByteArray livro = parteDoZip(xlsx, QStringLiteral("xl/workbook.xml"));
        QVERIFY2(livro.contains("name=\"Carcaças\"") && livro.contains("name=\"Resumo\"")
                     && livro.contains("name=\"Legendas\""),
                 livro.constData());
        const Folha carcacas = folha(xlsx, 1);
        // linhasCsv lost its header to takeFirst() above, while the sheet still has its own in row
        // 0, hence the 1. For the same reason sheet row i is compared with doCsv at i - 1.
        QCOMPARE(carcacas.size(), linhasCsv.size() + 1);
        QCOMPARE(valores(carcacas.first()), cabecalho);
        for (int i = 1; i < carcacas.size(); ++i) {
            const QVector<Celula> &linha = carcacas.at(i);
            QCOMPARE(linha.at(0).tipo, QStringLiteral("s"));
            // Lot, sequence and SISBOV must be stored as numbers, not as text that looks like
            // numbers, while the chamber is text.
            for (int coluna : {1, 2, 5})
                QCOMPARE(linha.at(coluna).tipo, QStringLiteral("n"));
            QCOMPARE(valores(linha).mid(0, 6).join(QLatin1Char(';')), doCsv.at(i - 1));
            if (linha.at(0).valor == QStringLiteral("3 - Câmara Três")) {
                QCOMPARE(linha.last().tipo, QStringLiteral("n"));
                // The date is a floating-point day count, so it is compared with a tolerance: 1e-6
                // of a day is about 0.09 seconds.
                QVERIFY(qAbs(linha.last().valor.toDouble() - serialDe(R08Fixture::fechamentoCamara3())) < 1e-6);
            }
        }
        const QByteArray xml1 = parteDoZip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(xml1.contains("ySplit=\"1\"") && xml1.contains("state=\"frozen\""), xml1.constData());
        // Letter of the last column: nine columns give 'A' + 8, "I", and eight give "H". The
        // filter must then run from A1 to that column in the last row, header included. A single
        // letter is enough up to 26 columns.
        const QString ultima = QChar(char16_t(u'A' + cabecalho.size() - 1));
        QVERIFY2(xml1.contains(QStringLiteral("<autoFilter ref=\"A1:%1%2\"").arg(ultima).arg(carcacas.size()).toUtf8()),
                 xml1.constData());
        QVERIFY(xml1.contains("<cols>"));

        // The summary sheet's totals line is the PDF's.
        const Folha resumo = folha(xlsx, 2);
        const QStringList totais = valores(resumo.last());
        QCOMPARE(totais.first(), QStringLiteral("Total"));
        QVERIFY2(resumo.last().last().formula.startsWith(QStringLiteral("SUM(")), qPrintable(resumo.last().last().formula));
        // The last three cells are the figures to find side by side after "Total" on the summary
        // page. The white space required after the third stops 12 from matching the start of 123.
        const QStringList numeros = totais.mid(totais.size() - 3);
        QVERIFY2(paginas.last().contains(QRegularExpression(QStringLiteral("Total\\s+%1\\s+%2\\s+%3\\s")
                                                                .arg(numeros.at(0), numeros.at(1), numeros.at(2)))),
                 qPrintable(numeros.join(u' ') + QStringLiteral("\n") + paginas.last()));
        // Guards against the two totals agreeing merely because both are zero.
        QVERIFY(numeros.first().toInt() > 0);

        // The legends, as the summary page lists them.
        const Folha legendas = folha(xlsx, 3);
        QCOMPARE(valores(legendas.first()), (QStringList{QStringLiteral("Legenda"), QStringLiteral("Descrição")}));
        QVERIFY(legendas.size() > 1);
        for (int i = 1; i < legendas.size(); ++i) {
            QVERIFY2(paginas.last().contains(legendas.at(i).at(1).valor), qPrintable(legendas.at(i).at(1).valor));
            // Fails just when the "Conforme Para" legend is listed although the column was
            // switched off. With the column on, the expression is false for any legend.
            QCOMPARE(legendas.at(i).at(0).valor == QStringLiteral("Legenda Conforme Para") && !conformePara, false);
        }
    }

    void semDadosNenhumArquivo()
    {
        const QString xlsx = m_dir.filePath(QStringLiteral("vazio.xlsx"));
        const QString csv = m_dir.filePath(QStringLiteral("vazio.csv"));
        const SaidaPrograma s = roda({QStringLiteral("--date"), QStringLiteral("04/03/2024"), QStringLiteral("--xlsx"),
                                      xlsx, QStringLiteral("--csv"), csv});
        // A day without data has its own exit code, 3, apart from the 1 of a file that cannot be
        // written, and its message goes to standard output.
        QCOMPARE(s.codigo, 3);
        QCOMPARE(s.out, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! \n"));
        QVERIFY(!QFile::exists(xlsx));
        QVERIFY(!QFile::exists(csv));
    }

    // A workbook that cannot take its name leaves the folder as it was.
    void planilhaQueNaoPodeSerGravada()
    {
        QTemporaryDir pasta;
        const QString alvo = pasta.filePath(QStringLiteral("ocupado.xlsx"));
        // A folder already holding the target's name cannot be replaced by a file, so the failure
        // needs no special rights.
        QVERIFY(QDir().mkdir(alvo));
        const SaidaPrograma s =
            roda({QStringLiteral("--date"), QStringLiteral("05/03/2024"), QStringLiteral("--xlsx"), alvo});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(alvo)), qPrintable(s.err));
        // Hidden entries are listed too, so a temporary file left beside the target would show up
        // as a second name.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("ocupado.xlsx")});
        QVERIFY(QFileInfo(alvo).isDir());
    }

    // Outputs of one run are written all or none: when one fails, every target stays
    // as it was (earlier files keep their content, new ones are not made) and nothing
    // is left beside them.
    void saidasTudoOuNada_data()
    {
        QTest::addColumn<QString>("falha"); // how the CSV's target fails
        QTest::newRow("pasta que não existe") << "pasta";
        QTest::newRow("alvo que é uma pasta") << "alvo";
        QTest::newRow("disco cheio") << "cheio";
    }

    void saidasTudoOuNada()
    {
        QFETCH(QString, falha);
        QTemporaryDir pasta;
        const QString xlsx = pasta.filePath(QStringLiteral("mapa.xlsx"));
        const QString pdf = pasta.filePath(QStringLiteral("mapa.pdf"));
        QFile antigo(xlsx);
        QVERIFY(antigo.open(QIODevice::WriteOnly) && antigo.write("planilha de ontem") > 0);
        antigo.close();
        // The default case: "falta" is never created, so the CSV has no folder to go to. The other
        // two cases replace this path.
        QString csv = pasta.filePath(QStringLiteral("falta/mapa.csv"));
        // Declared after pasta so that the unmount happens before the temporary folder is removed.
        std::unique_ptr<DiscoPequeno> disco;
        if (falha == QLatin1String("alvo")) {
            csv = pasta.filePath(QStringLiteral("mapa.csv"));
            QVERIFY(QDir().mkdir(csv));
        } else if (falha == QLatin1String("cheio")) {
            disco = std::make_unique<DiscoPequeno>(pasta.filePath(QStringLiteral("cheio")));
            if (!disco->montado())
                QSKIP("no right to mount a file system here");
            disco->enche();
            csv = pasta.filePath(QStringLiteral("cheio/mapa.csv"));
        }
        // Taken once the setup is complete, so that yesterday's workbook and the file filling the
        // disk are part of the expected state.
        const QMap<QString, QByteArray> antes = conteudoDaPasta(pasta.path());

        const SaidaPrograma s = roda({QStringLiteral("--date"), QStringLiteral("05/03/2024"), QStringLiteral("--xlsx"),
                                      xlsx, QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(csv)),
                 qPrintable(s.err));
        // One comparison covers it all: the old workbook unchanged, no PDF made and no temporary
        // file left, on the small disk as well.
        QCOMPARE(conteudoDaPasta(pasta.path()), antes);
    }

    // A file that cannot be written names the system's reason, in Portuguese, with the
    // path; the workbook library's own lines never reach the user.
    void motivoDaFalha_data()
    {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<bool>("existente");   // over a file that is there
        QTest::addColumn<bool>("somenteLeitura"); // else the disk is full
        QTest::addColumn<bool>("temporarios"); // the full disk holds the temporary files, not the target
        QTest::addColumn<QString>("motivo");
        const QString cheio = QStringLiteral("não há espaço livre no disco.");
        const QString leitura = QStringLiteral("o sistema de arquivos é somente leitura.");
        QTest::newRow("csv, disco cheio") << "--csv" << false << false << false << cheio;
        QTest::newRow("xlsx, disco cheio") << "--xlsx" << false << false << false << cheio;
        QTest::newRow("xlsx, temporários no disco cheio") << "--xlsx" << false << false << true << cheio;
        QTest::newRow("pdf, disco cheio") << "--pdf" << true << false << false << cheio;
        QTest::newRow("pdf sobre arquivo, somente leitura") << "--pdf" << true << true << false << leitura;
        QTest::newRow("csv, somente leitura") << "--csv" << false << true << false << leitura;
    }

    void motivoDaFalha()
    {
        QFETCH(QString, opcao);
        QFETCH(bool, existente);
        QFETCH(bool, somenteLeitura);
        QFETCH(bool, temporarios);
        QFETCH(QString, motivo);
        QTemporaryDir pasta;
        const DiscoPequeno disco(pasta.filePath(QStringLiteral("disco")));
        if (!disco.montado())
            QSKIP("no right to mount a file system here");
        // "--csv" without its first character is "-csv", so the target is "disco/mapa-csv". When
        // the temporary files are what must fail, the target lies outside the small disk, where
        // there is room for it.
        const QString alvo = pasta.filePath((temporarios ? QStringLiteral("mapa") : QStringLiteral("disco/mapa"))
                                            + opcao.mid(1));
        QProcessEnvironment ambiente;
        // TMPDIR sends the program's temporary files to the full disk, so the failure comes from
        // there although the target itself could be written.
        if (temporarios)
            ambiente.insert(QStringLiteral("TMPDIR"), pasta.filePath(QStringLiteral("disco")));
        // Must come before the disk is filled or made read-only, since afterwards this file could
        // not be written either.
        if (existente) {
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("o de ontem") > 0);
        }
        if (somenteLeitura)
            QVERIFY(disco.somenteLeitura());
        else
            disco.enche();

        const SaidaPrograma s = rodaR08Report(QStringLiteral(R08_BINARY),
                                              {QStringLiteral("--connection-file"), m_conexao, QStringLiteral("--date"),
                                               QStringLiteral("05/03/2024"), opcao, alvo},
                                              m_dir.filePath(QStringLiteral("nenhum.conf")), ambiente);
        QCOMPARE(s.codigo, 1);
        const QString arquivo = opcao == QLatin1String("--pdf") ? QStringLiteral("arquivo PDF") : QStringLiteral("arquivo");
        // The whole error output is compared, not searched, so a single extra line from a library
        // would fail the test. PDF targets are announced as "arquivo PDF", the others as
        // "arquivo".
        QCOMPARE(s.err, QStringLiteral("Não foi possível gravar o %1 \"%2\": %3\n").arg(arquivo, alvo, motivo));
        if (existente) {
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("o de ontem"));
        }
    }

    // An archive copy: PDF/A-1b with the report's properties, bookmarks kept, fonts
    // embedded, nothing transparent.
    void pdfParaArquivo()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("arquivo.pdf"));
        const SaidaPrograma s = roda({QStringLiteral("--date"), QStringLiteral("05/03/2024"), QStringLiteral("--pdf"), pdf,
                                      QStringLiteral("--pdfa")});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));

        const QString info = pdftools::info(pdf);
        // The title is taken from the document properties and looked for again in the XMP metadata
        // below, so the two places must agree whatever its wording.
        const QString titulo = QRegularExpression(QStringLiteral("Title:\\s+(\\S.*)\\n")).match(info).captured(1);
        QVERIFY2(!titulo.isEmpty(), qPrintable(info));
        const QString assunto = QStringLiteral("Linha Produção: 10 - Abate Bovinos - Data do Abate: 05/03/2024");
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+") + QRegularExpression::escape(assunto))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+\\S"))), qPrintable(info));

        const QString xmp = pdftools::metadata(pdf);
        for (const QString &parte :
             {QStringLiteral("<pdfaid:part>1</pdfaid:part>"), QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>"),
              QStringLiteral("<rdf:li xml:lang=\"x-default\">%1</rdf:li>").arg(titulo.toHtmlEscaped()),
              QStringLiteral("<rdf:li xml:lang=\"x-default\">%1</rdf:li>").arg(assunto), QStringLiteral("<dc:creator>")})
            QVERIFY2(xmp.contains(parte), qPrintable(parte + QStringLiteral(" em ") + xmp));

        // In this run each of the two chambers takes one page and the summary the third.
        QCOMPARE(pdftools::outline(pdf), (QStringList{QStringLiteral("3 - Câmara Três @ 1"),
                                                      QStringLiteral("12 - Câmara Doze @ 2"), QStringLiteral("Resumo @ 3")}));
        const QString fontes = pdftools::fonts(pdf);
        // A font line has three yes/no columns followed by two numbers. The pattern looks for "no"
        // in the first, embedding, so "no yes yes 12 0" fails and "yes yes no 12 0" passes.
        QVERIFY2(!fontes.contains(QRegularExpression(QStringLiteral("\\sno\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\n"))),
                 qPrintable(fontes));
        QCOMPARE(pdftools::structureFaults(pdf), QString());
        const QByteArray objetos = QJsonDocument(pdftools::objects(pdf)).toJson();
        // Every soft mask entry must be "/None". With three "/SMask" keys, one of them naming a
        // real mask, the counts would be 3 and 2. The second pattern relies on the single space
        // that toJson() puts after the colon.
        QCOMPARE(objetos.count("\"/SMask\""), objetos.count("\"/SMask\": \"/None\""));
        QVERIFY(!objetos.contains("/Transparency"));
    }
};

QTEST_MAIN(tst_R08Exportacao)
#include "tst_r08exportacao.moc"
