// The whole report of one fixed demo plant day, as a reader's PDF viewer extracts its
// text, against the text kept beside this test. Any drift of the layout anywhere in
// the report (a column moved, a line wrapped, a page broken elsewhere) shows as a
// difference. After an intended change, remake the kept text with
//   R08_GOLDEN_REMAKE=1 ctest -R tst_r08golden
// and read the difference in git before committing it.
#include "PdfTools.h"
#include "R08Programa.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class tst_R08Golden : public QObject
{
    Q_OBJECT

private:
    // The emission time and the database user change from run to run and machine to
    // machine; the footer line that holds them is compared without its spacing.
    static QString semVariaveis(const QString &texto)
    {
        static const QRegularExpression emissao(QStringLiteral("Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d(:\\d\\d)?"));
        static const QRegularExpression usuario(QStringLiteral("Usuário: \\S+"));
        static const QRegularExpression espacos(QStringLiteral("\\s+"));
        QStringList linhas = texto.split(QLatin1Char('\n'));
        for (QString &linha : linhas) {
            if (!emissao.match(linha).hasMatch())
                continue;
            linha.replace(emissao, QStringLiteral("Emissão: <hora>"));
            linha.replace(usuario, QStringLiteral("Usuário: <usuário>"));
            linha = linha.replace(espacos, QStringLiteral(" ")).trimmed();
        }
        return linhas.join(QLatin1Char('\n'));
    }

    static SaidaPrograma roda(const QStringList &args, const QString &configuracao)
    {
        return rodaR08(QStringLiteral(R08_BINARY), args, configuracao);
    }

private Q_SLOTS:
    void relatorioDoDiaDeDemonstracao()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString banco = dir.filePath(QStringLiteral("planta.db"));
        const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));
        const QString configuracao = dir.filePath(QStringLiteral("nenhum.conf"));
        const QString dia = QStringLiteral("05/03/2024");

        SaidaPrograma s = roda({QStringLiteral("demo-db"), banco, QStringLiteral("--animals"), QStringLiteral("160"),
                                QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--date"), dia},
                               configuracao);
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        s = roda({QStringLiteral("report"), QStringLiteral("--db"), banco, QStringLiteral("--company"),
                  QStringLiteral("1"), QStringLiteral("--date"), dia, QStringLiteral("--signatures"),
                  QStringLiteral("--pdf"), pdf},
                 configuracao);
        QVERIFY2(s.codigo == 0, qPrintable(s.err));

        const QString obtido = semVariaveis(pdftools::text(pdf));
        QFile guardado(QStringLiteral(R08_GOLDEN_TEXT));
        if (qEnvironmentVariableIsSet("R08_GOLDEN_REMAKE")) {
            QVERIFY(guardado.open(QIODevice::WriteOnly | QIODevice::Truncate));
            guardado.write(obtido.toUtf8());
            QSKIP("kept text remade: read the difference in git");
        }
        QVERIFY2(guardado.open(QIODevice::ReadOnly), qPrintable(guardado.fileName()));
        const QStringList esperadas = QString::fromUtf8(guardado.readAll()).split(QLatin1Char('\n'));
        const QStringList obtidas = obtido.split(QLatin1Char('\n'));
        // The first line that differs, with its neighbourhood, says where the drift is.
        for (qsizetype i = 0; i < std::max(esperadas.size(), obtidas.size()); ++i) {
            const QString e = esperadas.value(i), o = obtidas.value(i);
            if (e != o)
                QFAIL(qPrintable(QStringLiteral("linha %1 difere\nguardada: %2\nobtida:   %3").arg(i + 1).arg(e, o)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_R08Golden)
#include "tst_r08golden.moc"
