// The progress of "r08 report" on stderr: one line rewritten in place on a terminal,
// nothing when stderr is a pipe.
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Quotes a word for a POSIX shell. Nothing is special inside single quotes except the quote
// itself, so each one closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
QString aspas(const QString &texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace

class tst_R08Progresso : public QObject
{
    Q_OBJECT

private:
    // Shared by both tests, so the two runs differ only in the PDF path and in what stderr is
    // connected to. Needs m_conexao, which initTestCase fills.
    QStringList argumentos(const QString &pdf) const
    {
        return {QStringLiteral("report"), QStringLiteral("--connection-file"), m_conexao, QStringLiteral("--date"),
                R08Fixture::dia().toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--pdf"), pdf};
    }

    // Declared before m_db, so it is destroyed after it: the folder with the connection file
    // outlives the database object.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_conexao;

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the fixture fills an existing database, and the connection file is
        // written from that same object.
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
        m_conexao = escreveArquivoDeConexao(m_dir.filePath(QStringLiteral("conexao.txt")), *m_db);
    }

    // Through a pseudo-terminal (util-linux's script), as a user at a terminal sees it.
    void progressoNoTerminal()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("util-linux's script is not installed");
        const QString pdf = m_dir.filePath(QStringLiteral("terminal.pdf"));
        // script takes the whole command as one string for a shell, hence the quoting of each
        // word.
        QStringList comando{aspas(QStringLiteral(R08_BINARY))};
        for (const QString &a : argumentos(pdf))
            comando << aspas(a);
        QProcess p;
        // Starts from the system environment because setProcessEnvironment replaces what the child
        // would inherit, PATH included.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), m_dir.filePath(QStringLiteral("nenhum.conf")));
        p.setProcessEnvironment(env);
        // -q drops script's own start and end messages, which would upset the checks on the text;
        // -e passes on the program's exit code. The typescript goes to /dev/null, as the same text
        // arrives on script's standard output.
        p.start(QStringLiteral("script"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                                           comando.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
        QVERIFY(p.waitForFinished(60000));
        const QString tela = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(pdf));
        // Each step rewrites the one line; the last erases it.
        for (const QString &passo : {QStringLiteral("\rConsultando o banco de dados...\033[K"),
                                     QStringLiteral("\rMontando a página 1...\033[K"),
                                     QStringLiteral("\rImprimindo a página 2...\033[K")})
            QVERIFY2(tela.contains(passo), qPrintable(tela.toHtmlEscaped()));
        // Carriage return plus erase to end of line must be the very last output, so a message
        // printed afterwards fails here.
        QVERIFY2(tela.endsWith(QStringLiteral("\r\033[K")), qPrintable(tela.toHtmlEscaped()));
        QVERIFY2(!tela.contains(QLatin1Char('\n')), qPrintable(tela.toHtmlEscaped()));
    }

    // Piped (cron, scripts), stderr stays empty on success.
    void nadaNumaCanalizacao()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("canal.pdf"));
        const SaidaPrograma s = rodaR08(QStringLiteral(R08_BINARY), argumentos(pdf),
                                        m_dir.filePath(QStringLiteral("nenhum.conf")));
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.err, QString());
        QCOMPARE(s.out, QString());
        // Shows that the silence came from a finished report, not from a run that did nothing.
        QVERIFY(QFile::exists(pdf));
    }
};

QTEST_MAIN(tst_R08Progresso)
#include "tst_r08progresso.moc"
