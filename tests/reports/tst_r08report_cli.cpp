// "r08 report" as a user runs it: exit codes, messages, and no file left behind.
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <optional>

// Runs the built r08 program as a child process and checks what its caller sees: exit code,
// stdout, stderr and the files on disk afterwards. initTestCase prepares one database and a second
// login that all later slots share, and arquivoDeConexao turns them into the connection file most
// runs are given. Each slot ending in _data fills the rows that the slot of the same name fetches
// and runs one by one. Plain runs go through the shared helpers, while cases that signal the
// process, set its working folder or pass raw bytes drive QProcess themselves. The expected codes
// are 0 for success, 1 for a run that fails, 2 for refused arguments and 3 for a date with no
// mapping.
class tst_R08ReportCli : public QObject
{
    Q_OBJECT

private:
    using Saida = SaidaPrograma;

    // The arguments start after the subcommand: a list that already holds "report" must lose it
    // first, as servidorParadoComInstrucoesAdiantadas does with mid(1).
    Saida roda(const QStringList &args)
    {
        // The settings path lies in the test's own folder and no slot creates it, so the settings
        // of whoever runs the tests stay out of the result.
        return rodaR08Report(QStringLiteral(R08_BINARY), args, m_dir.filePath(QStringLiteral("nenhum.conf")));
    }

    // The test database through a connection file, as a host's connection text; the
    // test's own login unless another is given.
    QString arquivoDeConexao(const QString &chaves = QStringLiteral("SERVER NAME"),
                             const std::optional<TestDatabase::Login> &login = {})
    {
        // The path is the same on every call and WriteOnly truncates, so a new call replaces the
        // earlier login and keys. Call this right before the run that needs it, and never keep two
        // results for different logins.
        const QString caminho = m_dir.filePath(QStringLiteral("conexao.txt"));
        QFile f(caminho);
        // QVERIFY cannot be used here because it returns without a value, and this function
        // returns a string; qFatal ends the test program instead.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the connection file");
        const QString usuario = login ? login->name : m_db->userName();
        const QString senha = login ? login->password : m_db->password();
        // The keys mix upper and lower case, one value has a space before it and the lines end in
        // CRLF, so every run also exercises the reading of such text. The bytes reach the disk
        // when f is destroyed on return, before the caller can start the program.
        f.write((chaves + QLatin1Char('=') + m_db->database() + QStringLiteral("\r\nuser name= ") + usuario
                 + QStringLiteral("\r\nPASSWORD=") + senha + QStringLiteral("\r\nDEFAULT COMPANY=1\r\n"))
                    .toUtf8());
        return caminho;
    }

    // Holds the connection file and most of the PDF targets for the life of the object. Slots that
    // check for a missing PDF use a file name of their own, so one slot's output cannot upset
    // another's check.
    QTemporaryDir m_dir;
    // Created in initTestCase, which Qt Test runs before any _data slot; that is why
    // arquivoCompartilhado_data may already ask it for the engine.
    std::unique_ptr<TestDatabase> m_db;
    std::optional<TestDatabase::Login> m_restrito; // may work with company 1 alone

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
        m_restrito = m_db->createLogin(QStringLiteral("restrito"));
        // empresaDoComando rests on this single row: with this login company 1 is accepted and
        // company 2 is refused.
        m_db->insert(QStringLiteral("voran.usuario_empresa"), {QStringLiteral("usuario"), QStringLiteral("codigo_empresa")},
                     {{m_restrito->name.toUpper(), 1}});
    }

    // None of the files named here is created by the test. The expected code is 2 and not the 1
    // that bancoInexistente gets for a missing database, so the refusal has to come from the
    // arguments alone.
    void usoIncorreto_data()
    {
        QTest::addColumn<QStringList>("args");
        const QString pdf = QStringLiteral("--pdf");
        const QString arquivo = QStringLiteral("r.pdf");
        const QString db = QStringLiteral("--db");
        QTest::newRow("sem banco") << QStringList({pdf, arquivo});
        QTest::newRow("sem destino") << QStringList({db, QStringLiteral("x.db")});
        QTest::newRow("dois bancos") << QStringList({db, QStringLiteral("x.db"), QStringLiteral("--connection-file"),
                                                     QStringLiteral("c.txt"), pdf, arquivo});
        QTest::newRow("pdf e impressora") << QStringList({db, QStringLiteral("x.db"), pdf, arquivo, QStringLiteral("--print")});
        // The --xlsx output is there so that the command does have a destination; what is left to
        // refuse is --pdfa without --pdf.
        QTest::newRow("pdfa sem pdf") << QStringList({db, QStringLiteral("x.db"), QStringLiteral("--pdfa"),
                                                      QStringLiteral("--xlsx"), QStringLiteral("r.xlsx")});
        QTest::newRow("planilha sem arquivo") << QStringList({db, QStringLiteral("x.db"), QStringLiteral("--xlsx")});
        QTest::newRow("data inválida") << QStringList({db, QStringLiteral("x.db"), QStringLiteral("--date"),
                                                       QStringLiteral("2024-03-05"), pdf, arquivo});
        QTest::newRow("opção desconhecida") << QStringList({db, QStringLiteral("x.db"), QStringLiteral("--lote"),
                                                            QStringLiteral("1"), pdf, arquivo});
        // The option comes last, so there is no following argument to take as its value.
        QTest::newRow("valor faltando") << QStringList({db, QStringLiteral("x.db"), pdf});
    }

    void usoIncorreto()
    {
        QFETCH(QStringList, args);
        const Saida s = roda(args);
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.err.contains(QStringLiteral("Uso: r08 report [opções]")), qPrintable(s.err));
        // Usage shown because of a mistake belongs on stderr; stdout has to stay empty for callers
        // that read it. When usage is asked for, ajuda expects the reverse.
        QVERIFY(s.out.isEmpty());
    }

    // An output onto an input, or two outputs onto one file, is refused before anything
    // is read or written, naming both options; the files reached by a link count as the
    // files they are. Placeholders: @BANCO (a copy of the SQLite database), @CONEXAO (the
    // connection file), @D (a folder of the test), @DL (a link to @D).
    void arquivoCompartilhado_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("opcoes"); // the two options, as the message names them
        QTest::addColumn<QString>("caminho"); // the path the message names
        // With a server the database is not a file an output could overwrite, so the rows that
        // need @BANCO exist for SQLite alone.
        const bool sqlite = m_db->engine() == data::Engine::SQLite;
        const auto linha = [](const char *nome, const QStringList &args, const char *opcoes, const char *caminho) {
            QTest::newRow(nome) << args << QString::fromLatin1(opcoes) << QString::fromLatin1(caminho);
        };
        if (sqlite) {
            linha("pdf sobre o banco", {"--db", "@BANCO", "--pdf", "@BANCO"}, "--db e --pdf", "@BANCO");
            linha("pdf sobre um link simbólico do banco", {"--db", "@BANCO", "--pdf", "@D/link.db"}, "--db e --pdf",
                  "@D/link.db");
            // A hard link has no target to resolve: both names are equal entries for one file, so
            // comparing resolved paths would not catch this row, as it would the symbolic link
            // above.
            linha("csv sobre um link físico do banco", {"--db", "@BANCO", "--csv", "@D/fisico.db"}, "--db e --csv",
                  "@D/fisico.db");
            linha("mapa-png sobre o banco pela pasta ligada", {"--db", "@BANCO", "--mapa-png", "@DL/banco.db"},
                  "--db e --mapa-png", "@DL/banco.db");
        }
        linha("csv sobre o arquivo de conexão", {"--connection-file", "@CONEXAO", "--csv", "@CONEXAO"},
              "--connection-file e --csv", "@CONEXAO");
        // Neither output exists yet, so there is no file identity to compare and the match has to
        // come from the paths themselves.
        linha("pdf e mapa-png no mesmo arquivo", {"--connection-file", "@CONEXAO", "--pdf", "@D/x", "--mapa-png", "@D/x"},
              "--pdf e --mapa-png", "@D/x");
        // "@D/../d/x" becomes <root>/d/../d/x, which is <root>/d/x. The arguments give --csv first
        // but the message names --xlsx first, so its order does not follow the command line; the
        // path shown is the one of the option named second, as in the other rows.
        linha("csv e xlsx por caminhos diferentes", {"--connection-file", "@CONEXAO", "--csv", "@D/x", "--xlsx", "@D/../d/x"},
              "--xlsx e --csv", "@D/x");
        // Combines the two previous difficulties: the file does not exist, and its folder is
        // reached once directly and once through the link. Only the folder can be resolved here.
        linha("arquivos novos pela pasta ligada", {"--connection-file", "@CONEXAO", "--xlsx", "@D/novo", "--pdf", "@DL/novo"},
              "--pdf e --xlsx", "@D/novo");
    }

    void arquivoCompartilhado()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, opcoes);
        QFETCH(QString, caminho);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("d"));
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(QFile::link(pasta, raiz.filePath(QStringLiteral("dl"))));
        const QString banco = raiz.filePath(QStringLiteral("d/banco.db"));
        // The connection file is written inside this row's folder, not taken from
        // arquivoDeConexao, because the row may aim an output at it and its bytes are compared
        // afterwards.
        const QString conexao = escreveArquivoDeConexao(raiz.filePath(QStringLiteral("d/conexao.txt")), *m_db);
        if (m_db->engine() == data::Engine::SQLite) {
            // A copy is used so that a program that did write over its input would damage this row
            // alone and not the database the other slots share.
            QVERIFY(QFile::copy(m_db->database(), banco));
            QVERIFY(QFile::link(banco, raiz.filePath(QStringLiteral("d/link.db"))));
            // QFile::link makes symbolic links on Unix, so the hard link needs the system call,
            // with both paths encoded to the bytes the file system uses.
            QCOMPARE(::link(QFile::encodeName(banco).constData(),
                            QFile::encodeName(raiz.filePath(QStringLiteral("d/fisico.db"))).constData()),
                     0);
        }
        // The slash is part of the folder placeholders, so "@D/" cannot match inside "@DL/" and
        // the order of the replacements does not matter. For example "@DL/banco.db" becomes
        // <root>/dl/banco.db.
        const auto troca = [&](QString texto) {
            return texto.replace(QStringLiteral("@BANCO"), banco)
                .replace(QStringLiteral("@CONEXAO"), conexao)
                .replace(QStringLiteral("@DL/"), raiz.filePath(QStringLiteral("dl/")))
                .replace(QStringLiteral("@D/"), raiz.filePath(QStringLiteral("d/")));
        };
        QStringList reais;
        for (const QString &a : args)
            reais << troca(a);
        // A file that cannot be opened reads as empty, so an input that held data and was deleted
        // by the run shows up as a difference. Under a server the database copy is never made, and
        // both readings of it are empty.
        const auto conteudo = [](const QString &arquivo) {
            QFile f(arquivo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray bancoAntes = conteudo(banco), conexaoAntes = conteudo(conexao);
        // Hidden and System are included so that a dot-named temporary file or a broken link left
        // behind would also change the list.
        const QStringList antes = QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        // The date completes the command, so the shared file is what remains to be refused.
        const Saida s = roda(reais + QStringList{QStringLiteral("--date"), QStringLiteral("05/03/2024")});
        QCOMPARE(s.codigo, 2);
        // Both texts go in through one arg call, which fills %1 and %2 in a single pass; a percent
        // sign in the temporary path would not be taken as a placeholder.
        const QString mensagem = QStringLiteral("As opções %1 indicam o mesmo arquivo: %2. Use um arquivo diferente "
                                                "para cada uma.")
                                     .arg(opcoes, troca(caminho));
        // Splitting into lines makes the check demand the message as a whole line, not as part of
        // a longer one.
        QVERIFY2(s.err.split(QLatin1Char('\n')).contains(mensagem), qPrintable(s.err));
        QCOMPARE(conteudo(banco), bancoAntes);
        QCOMPARE(conteudo(conexao), conexaoAntes);
        QCOMPARE(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), antes);
    }

    // A run with every output, stopped by a signal at some moment of its course: the
    // folder holds the targets alone, each either as it was or whole.
    void interrompidoNaoDeixaNada_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::addColumn<int>("espera"); // ms after the start
        const int sinais[] = {SIGTERM, SIGINT, SIGHUP};
        // The steps are short at first and longer later, to spread the signal over start-up,
        // reading, and writing on machines of different speed. A long wait may find the run
        // already finished, which is why the exit code is not checked.
        const int esperas[] = {0, 60, 150, 300, 500, 800, 1200, 2000};
        int n = 0;
        for (int espera : esperas) {
            // The signals take turns over the waits: 0 ms gets SIGTERM, 60 ms SIGINT, 150 ms
            // SIGHUP, 300 ms SIGTERM again, and so on. Each signal is thus sent at several moments
            // without a row for every combination.
            const int sinal = sinais[n++ % 3];
            QTest::addRow("%s após %d ms", sigabbrev_np(sinal), espera) << sinal << espera;
        }
    }

    void interrompidoNaoDeixaNada()
    {
        QFETCH(int, sinal);
        QFETCH(int, espera);
        QTemporaryDir pasta;
        // Kept in alphabetical order, because the list is compared as it stands with entryList,
        // which sorts by name.
        const QStringList alvos{QStringLiteral("r.csv"), QStringLiteral("r.pdf"), QStringLiteral("r.png"),
                                QStringLiteral("r.xlsx")};
        for (const QString &alvo : alvos) {
            QFile f(pasta.filePath(alvo));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("velho");
        }
        // The process is driven directly because the test needs its id while it is still running.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), m_dir.filePath(QStringLiteral("nenhum.conf")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(R08_BINARY),
                {QStringLiteral("report"), QStringLiteral("--connection-file"), arquivoDeConexao(),
                 QStringLiteral("--date"), QStringLiteral("05/03/2024"), QStringLiteral("--mapa"),
                 QStringLiteral("--pdf"), pasta.filePath(QStringLiteral("r.pdf")), QStringLiteral("--xlsx"),
                 pasta.filePath(QStringLiteral("r.xlsx")), QStringLiteral("--csv"), pasta.filePath(QStringLiteral("r.csv")),
                 QStringLiteral("--mapa-png"), pasta.filePath(QStringLiteral("r.png"))});
        // The id is known only once the process has started. Without this wait it could be 0, and
        // kill with 0 signals the whole process group, the test included.
        QVERIFY(p.waitForStarted());
        QThread::msleep(espera);
        ::kill(pid_t(p.processId()), sinal);
        QVERIFY(p.waitForFinished(60000));

        // The comparison is exact both ways: a missing target fails, and so does any temporary
        // file left beside the targets.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 alvos);
        const auto conteudo = [&pasta](const QString &alvo) {
            QFile f(pasta.filePath(alvo));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // QVERIFY2 returns from this lambda and not from the slot, so after one target fails the
        // others are still checked and reported.
        const auto inteiroOuVelho = [&](const QString &alvo, bool inteiro) {
            QVERIFY2(conteudo(alvo) == "velho" || inteiro, qPrintable(alvo));
        };
        // The end marker is the last thing in a PDF, so a file cut short lacks it; trimmed allows
        // for the line break after it.
        inteiroOuVelho(QStringLiteral("r.pdf"), conteudo(QStringLiteral("r.pdf")).trimmed().endsWith("%%EOF"));
        inteiroOuVelho(QStringLiteral("r.png"), !QImage::fromData(conteudo(QStringLiteral("r.png"))).isNull());
        const QByteArray planilha = conteudo(QStringLiteral("r.xlsx"));
        // An xlsx file is a zip archive, which closes with an end record of 22 bytes when it has
        // no comment, starting with PK\x05\x06. A size of exactly 22 would be an archive with no
        // entries, hence the strict comparison.
        inteiroOuVelho(QStringLiteral("r.xlsx"), planilha.size() > 22 && planilha.right(22).startsWith("PK\x05\x06"));
        const QByteArray csv = conteudo(QStringLiteral("r.csv"));
        // CSV has no end marker, so the header at the very start and a finished last line serve as
        // the sign of a whole file.
        inteiroOuVelho(QStringLiteral("r.csv"), csv.startsWith("Câmara") && csv.endsWith("\r\n"));
    }

    // The session's server process stops (as a machine that hangs) while the
    // statements sent ahead of the carcass list wait on it: the command ends at the
    // statement limit with the server's words, the target stays as it was and nothing
    // else is left in its folder; the next run makes the whole report.
    void servidorParadoComInstrucoesAdiantadas()
    {
        if (m_db->engine() != data::Engine::PostgreSQL)
            QSKIP("a file's statements run only when asked for");
        QTemporaryDir pasta;
        const QString alvo = pasta.filePath(QStringLiteral("r.pdf"));
        const auto conteudo = [&alvo] {
            QFile f(alvo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        {
            // The inner block closes the file, so "velho" is on disk before the program starts.
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("velho");
        }
        // Another session holds what the carcass list reads and the master does not:
        // the master ends, the list and what was sent after it wait.
        const std::unique_ptr<data::Connection> outra = m_db->connection();
        // One connection serves all of these statements, because the lock belongs to the
        // transaction that BEGIN opens on it.
        const auto executa = [&outra](const QString &sql) {
            data::Query q(*outra);
            q.setSql(sql);
            return q.open();
        };
        executa(QStringLiteral("BEGIN"));
        // ACCESS EXCLUSIVE is the mode that conflicts even with a plain SELECT; a weaker lock
        // would let the list be read.
        executa(QStringLiteral("LOCK TABLE voran_pec.tipificacao_gado IN ACCESS EXCLUSIVE MODE"));
        // Any failed check below returns from the slot early; this guard then ends the transaction
        // so that the table does not stay locked for other sessions.
        auto solta = qScopeGuard([&] { executa(QStringLiteral("ROLLBACK")); });

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), m_dir.filePath(QStringLiteral("nenhum.conf")));
        // Seconds, and the same 2 that the expected message quotes below. It is set for this
        // process alone, not for the later run through roda.
        env.insert(QStringLiteral("R08_STATEMENT_TIMEOUT"), QStringLiteral("2"));
        p.setProcessEnvironment(env);
        const QStringList args{QStringLiteral("report"), QStringLiteral("--connection-file"), arquivoDeConexao(),
                               QStringLiteral("--date"), QStringLiteral("05/03/2024"), QStringLiteral("--mapa"),
                               QStringLiteral("--pdf"), alvo};
        p.start(QStringLiteral(R08_BINARY), args);
        QVERIFY(p.waitForStarted());
        // Looked for from a third session: inside a transaction the server's activity
        // view would stay as it was when first read.
        const std::unique_ptr<data::Connection> vigia = m_db->connection();
        data::Query esperando(*vigia);
        // Finds the server process that is waiting on a lock; its pid is what the signals below
        // are sent to, so the server has to run on this machine and accept signals from this user.
        esperando.setSql(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock'"));
        int pid = 0;
        QDeadlineTimer prazo(20000);
        // The statement limit is already running while the program waits, so the pause between
        // looks is short: the process must be found and stopped within those 2 s. If the 20 s pass
        // first, pid stays 0 and the next check fails.
        while (!pid && !prazo.hasExpired()) {
            const data::DataSet espera = esperando.open();
            if (espera.isEmpty())
                QThread::msleep(20);
            else
                pid = espera.value(0).toInt();
        }
        // Must come before the kill calls, since a pid of 0 would stop the test's own process
        // group.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        // A stopped server process would stay stopped after a failed check, so the guard wakes it
        // on every early return.
        auto retoma = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        // The lock is released only after the process is frozen. From here on the silence comes
        // from a server that does not run, not from a lock, and a stopped process cannot cancel
        // its own statement: the limit has to be kept on the program's side.
        solta.dismiss();
        executa(QStringLiteral("ROLLBACK"));

        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        const QString servidor = m_db->database().section(QLatin1Char('/'), 2, 2);
        QVERIFY2(err.contains(QStringLiteral("O servidor de banco de dados %1 não respondeu em 2 s à instrução.").arg(servidor)),
                 qPrintable(err));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("r.pdf")});
        QCOMPARE(conteudo(), QByteArray("velho"));

        // The process is woken here and not at the end of the slot, so the next run does not share
        // the server with a frozen session; dismissing first avoids a second signal to a pid that
        // may be gone by then.
        retoma.dismiss();
        ::kill(pid, SIGCONT);
        // mid(1) drops the leading "report". The target and connection file are the same as
        // before, which shows that the failed run left nothing that hinders a new one.
        const Saida s = roda(args.mid(1));
        QCOMPARE(s.codigo, 0);
        QVERIFY(conteudo().trimmed().endsWith("%%EOF"));
    }

    // Asked for, the usage or the version goes to stdout and the program succeeds.
    void ajuda_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("uso");
        const QString r08 = QStringLiteral("Uso: r08 [opções] (demo-db | report | serve)");
        const QString relatorio = QStringLiteral("Uso: r08 report [opções]");
        const QString demo = QStringLiteral("Uso: r08 demo-db [opções] [CAMINHO]");
        QTest::newRow("r08 --help") << QStringList{QStringLiteral("--help")} << r08;
        QTest::newRow("r08 -h") << QStringList{QStringLiteral("-h")} << r08;
        QTest::newRow("report --help") << QStringList{QStringLiteral("report"), QStringLiteral("--help")} << relatorio;
        // The same arguments without -h are the "sem destino" row of usoIncorreto and exit 2, so
        // help has to win over an incomplete command.
        QTest::newRow("report -h após opções")
            << QStringList{QStringLiteral("report"), QStringLiteral("--db"), QStringLiteral("x.db"), QStringLiteral("-h")}
            << relatorio;
        QTest::newRow("demo-db -h") << QStringList{QStringLiteral("demo-db"), QStringLiteral("-h")} << demo;
        // The line break right after the version is part of the expected text, so nothing may
        // follow the number on that line.
        QTest::newRow("r08 --version") << QStringList{QStringLiteral("--version")}
                                       << QStringLiteral("r08 " R08_VERSION "\n");
        QTest::newRow("report --version") << QStringList{QStringLiteral("report"), QStringLiteral("--version")}
                                          << QStringLiteral("r08 report " R08_VERSION "\n");
    }

    void ajuda()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, uso);
        // The rows carry the subcommand themselves, or none at all, so they cannot go through
        // roda.
        const Saida s = rodaR08(QStringLiteral(R08_BINARY), args, m_dir.filePath(QStringLiteral("nenhum.conf")));
        QCOMPARE(s.codigo, 0);
        QVERIFY2(s.out.contains(uso), qPrintable(s.out));
        QCOMPARE(s.err, QString());
    }

    void comandoDesconhecido()
    {
        // The first argument looks like an option but is not a known one, and is expected to be
        // reported as a command.
        const Saida s = rodaR08(QStringLiteral(R08_BINARY), {QStringLiteral("--ajuda")},
                                m_dir.filePath(QStringLiteral("nenhum.conf")));
        QCOMPARE(s.codigo, 2);
        QVERIFY(s.out.isEmpty());
        QVERIFY2(s.err.contains(QLatin1String("comando desconhecido: --ajuda")), qPrintable(s.err));
    }

    // Run without a login session (cron, a service): a report that succeeds says nothing
    // on stderr, and the runtime folder Qt wants is made private.
    void silenciosoSemSessao()
    {
        // A new, empty temporary folder makes whatever the run leaves there easy to count and
        // inspect.
        const QString temporaria = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporaria));
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("TMPDIR"), temporaria);
        const QString pdf = m_dir.filePath(QStringLiteral("silencioso.pdf"));
        // XDG_RUNTIME_DIR is normally provided by a login session. Without it Qt falls back to a
        // folder named runtime- plus the user name under the temporary folder, and that is the one
        // examined below.
        const Saida s = rodaR08Report(QStringLiteral(R08_BINARY),
                                      {QStringLiteral("--connection-file"), arquivoDeConexao(), QStringLiteral("--date"),
                                       QStringLiteral("05/03/2024"), QStringLiteral("--pdf"), pdf},
                                      m_dir.filePath(QStringLiteral("nenhum.conf")), extra,
                                      {QStringLiteral("XDG_RUNTIME_DIR")});
        QCOMPARE(s.err, QString());
        QCOMPARE(s.codigo, 0);
        QVERIFY(QFile::exists(pdf));
        const QFileInfoList pastas = QDir(temporaria).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Also protects the call to first below, which needs a list that is not empty.
        QCOMPARE(pastas.size(), 1);
        const QFileInfo &runtime = pastas.first();
        QVERIFY(runtime.isDir() && runtime.fileName().startsWith(QLatin1String("runtime-")));
        // The six group and other bits; the owner's are left out because they may be set. Mode
        // 0700 gives no common bit and passes, while 0755 would leave read and execute for both.
        const QFile::Permissions outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(runtime.permissions() & outros, QFile::Permissions());
    }

    // A slaughter date is refused in the words of the window's date editor, and a
    // leap day is a date.
    void dataDoAbate_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("dia que não existe") << "31/02/2026" << 2 << "--date: '31/02/2026' não é uma data válida";
        QTest::newRow("29 de fevereiro fora do bissexto") << "29/02/2023" << 2 << "--date: '29/02/2023' não é uma data válida";
        QTest::newRow("meia data") << "15/12/" << 2 << "--date: '15/12/' não é uma data válida";
        QTest::newRow("outro formato") << "2024-03-05" << 2 << "--date: '2024-03-05' não é uma data válida";
        // Code 3 shows the date was accepted: the run got as far as looking for a mapping and
        // found none that day. The same day in 2023 is refused with 2 because that year has no 29
        // February.
        QTest::newRow("29 de fevereiro bissexto") << "29/02/2024" << 3 << "";
    }

    void dataDoAbate()
    {
        QFETCH(QString, data);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        const QString pdf = m_dir.filePath(QStringLiteral("data.pdf"));
        const Saida s = roda({QStringLiteral("--connection-file"), arquivoDeConexao(), QStringLiteral("--date"), data,
                              QStringLiteral("--pdf"), pdf});
        QCOMPARE(s.codigo, codigo);
        // A refused date is explained on stderr, as a line of its own. A date without a mapping is
        // an answer and not an error, so it goes to stdout, compared exactly with its trailing
        // space and line break.
        if (codigo == 2)
            QVERIFY2(s.err.split(QLatin1Char('\n')).contains(mensagem), qPrintable(s.err));
        else
            QCOMPARE(s.out, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! \n"));
        QVERIFY(!QFile::exists(pdf));
    }

    void semMapeamentoNaData()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("vazio.pdf"));
        // The key is given in lower case here and in upper case elsewhere, so the run also shows
        // that the case of the key does not matter.
        const Saida s = roda({QStringLiteral("--connection-file"), arquivoDeConexao(QStringLiteral("server name")),
                              QStringLiteral("--date"), QStringLiteral("04/03/2024"), QStringLiteral("--pdf"), pdf});
        QCOMPARE(s.codigo, 3);
        QCOMPARE(s.out, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! \n"));
        QVERIFY(!QFile::exists(pdf));
    }

    void erros_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mensagem");
        const QString data = QStringLiteral("05/03/2024");
        // The number is a valid integer, so it passes the argument check and fails against the
        // list of lines: code 1, where "1.0000001" in valoresDeOpcao gets 2.
        QTest::newRow("linha de sete algarismos")
            << QStringList({QStringLiteral("--line"), QStringLiteral("1234567"), QStringLiteral("--date"), data})
            << QStringLiteral("A linha de produção 1234567 não está entre as linhas disponíveis.");
        QTest::newRow("linha fora da lista")
            << QStringList({QStringLiteral("--line"), QStringLiteral("11"), QStringLiteral("--date"), data})
            << QStringLiteral("A linha de produção 11 não está entre as linhas disponíveis.");
    }

    void erros()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mensagem);
        const QString pdf = m_dir.filePath(QStringLiteral("erro.pdf"));
        const Saida s = roda(QStringList({QStringLiteral("--connection-file"), arquivoDeConexao()}) + args
                             + QStringList({QStringLiteral("--pdf"), pdf}));
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // A company named on the command line must exist and be one the user may work
    // with; the line list would otherwise print another company's first line.
    void empresaDoComando_data()
    {
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<bool>("restrito");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("empresa que não existe") << "4" << false << 1 << "A empresa 4 não existe.";
        // The message differs from the one for company 4: this company is refused because of the
        // login, not as one that does not exist.
        QTest::newRow("empresa fora das do usuário")
            << "2" << true << 1 << "A empresa 2 não está entre as empresas com que o usuário pode trabalhar.";
        QTest::newRow("empresa do usuário") << "1" << true << 0 << "";
    }

    void empresaDoComando()
    {
        QFETCH(QString, empresa);
        QFETCH(bool, restrito);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        const QString pdf = m_dir.filePath(QStringLiteral("empresa.pdf"));
        // The rows share this path and the last check depends on whether the file exists, so each
        // row has to start without it, whatever the order or selection of rows.
        QFile::remove(pdf);
        // An empty optional makes arquivoDeConexao fall back to the test's own login.
        const Saida s = roda({QStringLiteral("--connection-file"),
                              arquivoDeConexao(QStringLiteral("SERVER NAME"),
                                               restrito ? m_restrito : std::optional<TestDatabase::Login>()),
                              QStringLiteral("--company"), empresa, QStringLiteral("--date"),
                              QStringLiteral("05/03/2024"), QStringLiteral("--pdf"), pdf});
        QVERIFY2(s.codigo == codigo, qPrintable(s.err));
        // Compared whole, so a refusal may print nothing else on stderr, and the accepted row,
        // whose message is empty, must print nothing at all.
        QCOMPARE(s.err.trimmed(), mensagem);
        QCOMPARE(QFile::exists(pdf), codigo == 0);
    }

    // Option values at their edges. Arguments are written as printf's %b reads them, so
    // that a row can hold bytes that are not UTF-8 (\\0377). Every refusal exits 2 and
    // names the option and the value; nothing is written in the working folder but what
    // a row expects there.
    void valoresDeOpcao_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("arquivos");
        const auto linha = [](const char *nome, QStringList args, int codigo, const QString &mensagem,
                              const QStringList &arquivos = {}) {
            QTest::newRow(nome) << args << codigo << mensagem << arquivos;
        };
        const QString pdf = QStringLiteral("--pdf");
        const QString mapa = QStringLiteral("mapa.pdf");
        // As a separate argument, a value starting with "--" is more likely the next option after
        // a forgotten value, so it is refused. The next row shows the joined form taking such a
        // value and writing a file named "--x".
        linha("valor que é outra opção", {pdf, QStringLiteral("--signatures")}, 2,
              QStringLiteral("O valor de --pdf não pode começar com \"--\": '--signatures' (para usá-lo como valor, "
                             "escreva --pdf=--signatures)."));
        linha("valor com -- junto da opção", {QStringLiteral("--pdf=--x"), QStringLiteral("--signatures")}, 0, {},
              {QStringLiteral("--x")});
        linha("valor junto da opção", {QStringLiteral("--pdf=mapa.pdf"), QStringLiteral("--lot=1")}, 0, {}, {mapa});
        linha("lote vazio", {QStringLiteral("--lot"), QString(), pdf, mapa}, 2,
              QStringLiteral("O valor de --lot está vazio."));
        linha("lote vazio junto da opção", {QStringLiteral("--lot="), pdf, mapa}, 2,
              QStringLiteral("O valor de --lot está vazio."));
        linha("destino vazio", {QStringLiteral("--destination"), QString(), pdf, mapa}, 2,
              QStringLiteral("O valor de --destination está vazio."));
        linha("lote que não é número", {QStringLiteral("--lot"), QStringLiteral("12a"), pdf, mapa}, 2,
              QStringLiteral("--lot: '12a' não é um valor inteiro válido"));
        linha("câmara que não é número", {QStringLiteral("--chamber"), QStringLiteral("3,5"), pdf, mapa}, 2,
              QStringLiteral("--chamber: '3,5' não é um valor inteiro válido"));
        linha("empresa que não é número", {QStringLiteral("--company"), QStringLiteral("um"), pdf, mapa}, 2,
              QStringLiteral("--company: 'um' não é um valor inteiro válido"));
        // Close to 1 but not an integer: the value must be refused, not rounded.
        linha("linha quase inteira", {QStringLiteral("--line"), QStringLiteral("1.0000001"), pdf, mapa}, 2,
              QStringLiteral("--line: '1.0000001' não é um valor inteiro válido"));
        linha("data que não existe", {QStringLiteral("--date=31/02/2024"), pdf, mapa}, 2,
              QStringLiteral("--date: '31/02/2024' não é uma data válida"));
        // printf reads \0377 as octal for the byte 0xFF, which never occurs in UTF-8. The message
        // can show it only as the replacement character U+FFFD.
        linha("lote que não é UTF-8", {QStringLiteral("--lot"), QStringLiteral("1\\0377"), pdf, mapa}, 2,
              QStringLiteral("O valor de --lot não é texto UTF-8 válido: '1\uFFFD'."));
        linha("destino que não é UTF-8 junto da opção", {QStringLiteral("--destination=UE\\0377"), pdf, mapa}, 2,
              QStringLiteral("O valor de --destination não é texto UTF-8 válido: 'UE\uFFFD'."));
        // The break stands in the middle because the shell's $(...) drops line breaks at the end
        // of the output. The expected message holds a backslash and an n, not a real break, and so
        // stays on one line for the check by lines.
        linha("destino com quebra de linha", {QStringLiteral("--destination"), QStringLiteral("UE\\nCHI"), pdf, mapa}, 2,
              QStringLiteral("O valor de --destination tem uma quebra de linha ou outro caractere de controle: "
                             "'UE\\nCHI' (repita a opção para cada valor)."));
        linha("destino com tabulação junto da opção", {QStringLiteral("--destination=UE\\t"), pdf, mapa}, 2,
              QStringLiteral("O valor de --destination tem uma quebra de linha ou outro caractere de controle: "
                             "'UE\\t' (repita a opção para cada valor)."));
        linha("lote com retorno de carro", {QStringLiteral("--lot"), QStringLiteral("1\\r"), pdf, mapa}, 2,
              QStringLiteral("O valor de --lot tem uma quebra de linha ou outro caractere de controle: "
                             "'1\\r' (repita a opção para cada valor)."));
        // printf takes \033 as octal 33, which is 27, the escape character; the message writes it
        // in hexadecimal as \x1b.
        linha("câmara com caractere de escape", {QStringLiteral("--chamber"), QStringLiteral("3\\033"), pdf, mapa}, 2,
              QStringLiteral("O valor de --chamber tem uma quebra de linha ou outro caractere de controle: "
                             "'3\\x1b' (repita a opção para cada valor)."));
        // The joined value is accepted although it starts with "--", so the run goes on to look
        // for the printer and fails there, with 1 instead of 2.
        linha("impressora depois de --print, junto", {QStringLiteral("--print=--Nenhuma R08")}, 1,
              QStringLiteral("A impressora \"--Nenhuma R08\" não foi encontrada."));
    }

    void valoresDeOpcao()
    {
        QFETCH(QStringList, args);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, arquivos);
        QTemporaryDir pasta;
        QProcess p;
        // The rows name their outputs by relative paths, so every file a run writes lands in this
        // empty folder, where the last check finds it.
        p.setWorkingDirectory(pasta.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), m_dir.filePath(QStringLiteral("nenhum.conf")));
        p.setProcessEnvironment(env);
        // Appends the decoded form of each argument to the list, then drops the n originals: with
        // a and b, n is 2, the list grows to a b A B, and shift 2 leaves A B. The loop does not
        // see the added ones, as its list is fixed at the start. exec puts the program in the
        // shell's place, so the exit code is its own. The connection file's path is decoded too
        // and must hold no backslash.
        const QString script = QStringLiteral("programa=$1; shift; n=$#; for a; do set -- \"$@\" \"$(printf '%b' \"$a\")\"; "
                                              "done; shift $n; exec \"$programa\" report \"$@\"");
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(R08_BINARY),
                            QStringLiteral("--connection-file"), arquivoDeConexao(), QStringLiteral("--date"),
                            QStringLiteral("05/03/2024")}
                    + args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The exit code has a meaning only if the process ended by itself, so this comes before it
        // is compared.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == codigo, qPrintable(err));
        if (!mensagem.isEmpty())
            QVERIFY2(err.split(QLatin1Char('\n')).contains(mensagem), qPrintable(err));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), arquivos);
    }

    // A path whose bytes are not UTF-8 cannot be carried through: refused, nothing written.
    void caminhoQueNaoEUtf8()
    {
        QTemporaryDir saida;
        QProcess p;
        p.setWorkingDirectory(saida.path());
        // With sh -c the arguments after the script count from $0, here the program, and $1 is the
        // database. The shell builds the name because a QString cannot carry the raw byte. In a
        // printf format, unlike %b, the octal escape has no leading zero: \377.
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" report --db \"$1\" --date 05/03/2024 --pdf \"$(printf 'mapa\\377.pdf')\""),
                 QStringLiteral(R08_BINARY), m_db->database()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("não é texto UTF-8 válido")), qPrintable(err));
        // An empty folder also rules out a PDF written under an altered name, for instance with
        // the bad byte replaced.
        QCOMPARE(QDir(saida.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The arguments are well formed, so this is a failed run with code 1 and not a usage error.
    // The wording is left open; the test asks only that stderr is not blank.
    void bancoInexistente()
    {
        const Saida s = roda({QStringLiteral("--db"), m_dir.filePath(QStringLiteral("nao-existe.db")),
                              QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("x.pdf"))});
        QCOMPARE(s.codigo, 1);
        QVERIFY(!s.err.trimmed().isEmpty());
    }
};

// The guiless main makes a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_R08ReportCli)
#include "tst_r08report_cli.moc"
