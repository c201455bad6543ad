// Every output of "r08 report" for one fixed demo plant day, under a few option sets,
// against the files kept in golden/ beside this test: the PDF as a reader's viewer
// extracts its text, the CSV, the workbook's cells and the chamber map's picture. Any
// drift anywhere (a column moved, a line wrapped, a page broken elsewhere, a cell that
// turned from a number into text, a tile drawn elsewhere) shows as a difference.
// After an intended change, remake every kept file with
//   R08_GOLDEN_REMAKE=1 ctest -R tst_r08golden
// and read the difference in git before committing it.
#include "LeituraPlanilha.h"
#include "PdfTools.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QString kDia = QStringLiteral("05/03/2024");

bool refazendo()
{
    return qEnvironmentVariableIsSet("R08_GOLDEN_REMAKE");
}

QString caminhoGuardado(const QString &nome)
{
    return QStringLiteral(R08_GOLDEN_DIR "/") + nome;
}

// The emission time and the database user change from run to run, machine to machine
// and engine to engine, and the spacing pdftotext makes up for a line depends on every
// text of its page, the user's name included: the words, their order, the lines and
// the pages are compared, each run of blanks as one.
QString semVariaveis(const QString &texto)
{
    static const QRegularExpression emissao(QStringLiteral("Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d(:\\d\\d)?"));
    static const QRegularExpression usuario(QStringLiteral("Usuário: \\S+"));
    static const QRegularExpression espacos(QStringLiteral("[ \\t]+"));
    static const QRegularExpression nasPontas(QStringLiteral("^ | $"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString &linha : linhas) {
        linha.replace(emissao, QStringLiteral("Emissão: <hora>"));
        linha.replace(usuario, QStringLiteral("Usuário: <usuário>"));
        // The form feed that starts a page stays.
        linha = linha.replace(espacos, QStringLiteral(" ")).remove(nasPontas);
    }
    return linhas.join(QLatin1Char('\n'));
}

// Every sheet of the workbook, one line per row: each cell as its place, type and
// value, a formula after "=".
QString celulasDaPlanilha(const QString &arquivo)
{
    QStringList linhas;
    for (int numero = 1;; ++numero) {
        if (parteDoZip(arquivo, QStringLiteral("xl/worksheets/sheet%1.xml").arg(numero)).isEmpty())
            break;
        linhas.append(QStringLiteral("[folha %1]").arg(numero));
        for (const QVector<Celula> &linha : folha(arquivo, numero)) {
            QStringList celulas;
            for (const Celula &c : linha)
                celulas.append(c.referencia + QLatin1Char(' ') + c.tipo + QLatin1Char(':') + c.valor
                               + (c.formula.isEmpty() ? QString() : QStringLiteral(" =") + c.formula));
            linhas.append(celulas.join(QStringLiteral(" | ")));
        }
    }
    return linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Empty when the text is the kept one; else where it first differs.
QString comparaTexto(const QString &nome, const QString &obtido)
{
    QFile guardado(caminhoGuardado(nome));
    if (refazendo()) {
        if (!guardado.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nome + QStringLiteral(": não gravado");
        guardado.write(obtido.toUtf8());
        return {};
    }
    if (!guardado.open(QIODevice::ReadOnly))
        return nome + QStringLiteral(": não há arquivo guardado");
    const QStringList esperadas = QString::fromUtf8(guardado.readAll()).split(QLatin1Char('\n'));
    const QStringList obtidas = obtido.split(QLatin1Char('\n'));
    // The first line that differs, with its neighbour, says where the drift is.
    for (qsizetype i = 0; i < std::max(esperadas.size(), obtidas.size()); ++i) {
        const QString e = esperadas.value(i), o = obtidas.value(i);
        if (e != o)
            return QStringLiteral("%1, linha %2 difere\n  guardada: %3\n  obtida:   %4").arg(nome).arg(i + 1).arg(e, o);
    }
    return {};
}

// Fonts rasterize a little differently from machine to machine: the pictures are
// compared at a quarter of their size, and a share of clearly different points above
// 1% is a drift. A drifted picture is kept beside the test's build for a look.
QString comparaImagem(const QString &nome, const QString &arquivo)
{
    const QImage obtida(arquivo);
    if (obtida.isNull())
        return nome + QStringLiteral(": a imagem não foi gravada");
    if (refazendo())
        return obtida.save(caminhoGuardado(nome)) ? QString() : nome + QStringLiteral(": não gravado");
    const QImage guardada(caminhoGuardado(nome));
    if (guardada.isNull())
        return nome + QStringLiteral(": não há imagem guardada");
    const QString copia = QDir::current().filePath(QStringLiteral("obtida-") + nome);
    if (guardada.size() != obtida.size()) {
        obtida.save(copia);
        return QStringLiteral("%1: tamanho %2x%3, guardado %4x%5 (obtida em %6)")
            .arg(nome)
            .arg(obtida.width())
            .arg(obtida.height())
            .arg(guardada.width())
            .arg(guardada.height())
            .arg(copia);
    }
    const QSize reduzido = obtida.size() / 4;
    const QImage a = guardada.convertToFormat(QImage::Format_RGB32).scaled(reduzido, Qt::IgnoreAspectRatio,
                                                                            Qt::SmoothTransformation);
    const QImage b = obtida.convertToFormat(QImage::Format_RGB32).scaled(reduzido, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation);
    qint64 diferentes = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                    std::abs(qBlue(la[x]) - qBlue(lb[x]))});
            diferentes += d > 64 ? 1 : 0;
        }
    }
    const qint64 total = qint64(a.width()) * a.height();
    if (diferentes * 100 > total) {
        obtida.save(copia);
        return QStringLiteral("%1: %2 de %3 pontos diferem (obtida em %4)").arg(nome).arg(diferentes).arg(total).arg(copia);
    }
    return {};
}

} // namespace

class tst_R08Golden : public QObject
{
    Q_OBJECT

private:
    SaidaPrograma roda(const QStringList &args)
    {
        return rodaR08(QStringLiteral(R08_BINARY), args, m_dir.filePath(QStringLiteral("nenhum.conf")));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_conexao;

private Q_SLOTS:
    // The demo plant day written into the engine's test database, as a plant that
    // starts with the demo does it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<TestDatabase>();
        m_conexao = m_dir.filePath(QStringLiteral("conexao.txt"));
        QFile arquivo(m_conexao);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(m_db->connectionText().toUtf8());
        arquivo.close();
        // The test's database exists already (an empty file on SQLite): --force.
        const SaidaPrograma s = roda({QStringLiteral("demo-db"), QStringLiteral("--connection-file"), m_conexao,
                                      QStringLiteral("--force"), QStringLiteral("--animals"), QStringLiteral("160"),
                                      QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--date"), kDia});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
    }

    void saidas_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::newRow("demo") << QStringList{QStringLiteral("--signatures")};
        QTest::newRow("destino-lote") << QStringList{QStringLiteral("--destination"), QStringLiteral("UE"),
                                                     QStringLiteral("--destination"), QStringLiteral("CHI"),
                                                     QStringLiteral("--lot"), QStringLiteral("2"),
                                                     QStringLiteral("--lot"), QStringLiteral("3")};
        // Chamber 1003 is the company's quarantine chamber.
        QTest::newRow("camaras-sequestro-mapa")
            << QStringList{QStringLiteral("--chamber"), QStringLiteral("1002"), QStringLiteral("--chamber"),
                           QStringLiteral("1003"), QStringLiteral("--include-quarantine"), QStringLiteral("--mapa")};
    }

    void saidas()
    {
        QFETCH(QStringList, opcoes);
        const QString conjunto = QString::fromLatin1(QTest::currentDataTag());
        const QString pdf = m_dir.filePath(conjunto + QStringLiteral(".pdf"));
        const QString csv = m_dir.filePath(conjunto + QStringLiteral(".csv"));
        const QString xlsx = m_dir.filePath(conjunto + QStringLiteral(".xlsx"));
        const QString png = m_dir.filePath(conjunto + QStringLiteral(".png"));
        const SaidaPrograma s =
            roda(QStringList{QStringLiteral("report"), QStringLiteral("--connection-file"), m_conexao,
                             QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--date"), kDia,
                             QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv, QStringLiteral("--xlsx"), xlsx,
                             QStringLiteral("--mapa-png"), png, QStringLiteral("--dpi"), QStringLiteral("50")}
                 + opcoes);
        QVERIFY2(s.codigo == 0, qPrintable(s.out + s.err));

        QFile arquivoCsv(csv);
        QVERIFY(arquivoCsv.open(QIODevice::ReadOnly));
        // Every drifted output at once: one change often moves several.
        const QStringList diferencas =
            QStringList{comparaTexto(conjunto + QStringLiteral(".pdf.txt"), semVariaveis(pdftools::text(pdf))),
                        comparaTexto(conjunto + QStringLiteral(".csv"), QString::fromUtf8(arquivoCsv.readAll())),
                        comparaTexto(conjunto + QStringLiteral(".xlsx.txt"), celulasDaPlanilha(xlsx)),
                        comparaImagem(conjunto + QStringLiteral(".mapa.png"), png)}
                .filter(QRegularExpression(QStringLiteral(".")));
        QVERIFY2(diferencas.isEmpty(), qPrintable(diferencas.join(QLatin1Char('\n'))));
        if (refazendo())
            QSKIP("kept files remade: read the difference in git");
    }
};

QTEST_GUILESS_MAIN(tst_R08Golden)
#include "tst_r08golden.moc"
