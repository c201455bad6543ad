/*
 * Runs the board server from the command line until a signal ends it, or stores one user's
 * password and exits. Options are parsed and checked first, and only then are files read and
 * sockets opened. Users and TLS files are loaded before the server listens, so a bad file stops
 * the start with no port open. SIGTERM and SIGINT travel as a byte through signalPipe to a
 * notifier in the event loop, which closes the listener and waits for pending answers before the
 * loop quits.
 */
#include "ServeCommand.h"

#include "BoardServer.h"
#include "BoardUsers.h"
#include "CommandLine.h"
#include "ReportInputs.h"
#include "base/Error.h"
#include "locale/StrToInt.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTimer>
#include <csignal>
#include <optional>
#include <cstdio>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Serves as the starting value, as the fallback when --port is absent and as the figure in the
// help text, so the three agree.
constexpr int kDefaultPort = 8408;

cli::CommandLine commandLine()
{
    cli::CommandLine line(
        QStringLiteral("r08 serve"),
        QStringLiteral("O quadro das câmaras: uma página e uma API só de leitura com o Mapa das Câmaras do dia,\n"
                       "para as telas da planta. Fora do endereço local exige --tls-cert, --tls-key e --users.\n"
                       "Com --add-user NOME: grava o usuário em --users (a senha é lida do terminal) e sai."));
    const auto option = [&line](const QString &name, const QString &description, const QString &value = {}) {
        line.addOption(QCommandLineOption(name, description, value));
    };
    // The database options come from the shared declaration, so parseConnectionOptions can read
    // them here too.
    addConnectionOptions(line);
    option(QStringLiteral("address"), QStringLiteral("O endereço em que escuta (padrão 127.0.0.1)."),
           QStringLiteral("IP"));
    option(QStringLiteral("port"), QStringLiteral("A porta (padrão %1).").arg(kDefaultPort), QStringLiteral("N"));
    option(QStringLiteral("tls-cert"), QStringLiteral("O certificado TLS (PEM)."), QStringLiteral("ARQUIVO"));
    option(QStringLiteral("tls-key"), QStringLiteral("A chave privada do certificado (PEM)."),
           QStringLiteral("ARQUIVO"));
    option(QStringLiteral("users"), QStringLiteral("O arquivo de usuários do quadro (senhas só como resumo argon2id)."),
           QStringLiteral("ARQUIVO"));
    option(QStringLiteral("add-user"), QStringLiteral("Acrescenta ou troca a senha de um usuário em --users e sai."),
           QStringLiteral("NOME"));
    option(QStringLiteral("refresh"), QStringLiteral("Por quantos segundos os números valem (padrão 60)."),
           QStringLiteral("S"));
    option(QStringLiteral("workers"), QStringLiteral("Sessões do banco para montar os números (padrão 2)."),
           QStringLiteral("N"));
    line.addVerboseOption();
    return line;
}

// Both limits are inclusive: with 0 to 65535, --port 65535 passes and 65536 is a usage error. The
// fallback is returned as it is, without a range check.
int number(const cli::CommandLine &line, const QString &name, int fallback, int least, int most)
{
    if (!line.isSet(name))
        return fallback;
    const int n = cli::convertValue(QStringLiteral("--") + name, line.value(name), locale::StrToInt);
    if (n < least || n > most)
        throw cli::UsageError{QStringLiteral("O valor de --%1 vai de %2 a %3.").arg(name).arg(least).arg(most)};
    return n;
}

// The password of a new user: from the terminal without echo, asked twice, or the
// first line of a standard input that is no terminal.
QByteArray readPassword(QTextStream &err)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    const auto readLine = [] {
        QByteArray line;
        // An int, not a char, because EOF has to stay distinct from every byte, 0xFF included.
        int c;
        while ((c = std::getchar()) != EOF && c != '\n')
            line.append(char(c));
        // Input with Windows line ends leaves a return before the newline; it must not become part
        // of the password.
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    // Piped input is read once, with no prompt and no repeat, so scripts can supply the password.
    if (!terminal)
        return readLine();
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Only the echo goes; line mode stays on, so backspace still works and input arrives at Enter.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH also discards what was typed before the prompt, so stray keys do not end up in the
    // password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    err << "Senha: " << Qt::flush;
    const QByteArray first = readLine();
    // The user's Enter is not echoed either, so the line break is written here.
    err << Qt::endl << "Repita a senha: " << Qt::flush;
    const QByteArray second = readLine();
    err << Qt::endl;
    // Restored before the comparison, because the throw below would otherwise leave the terminal
    // without echo.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (first != second)
        throw base::Error(QStringLiteral("As senhas não conferem."));
    return first;
}

// SIGTERM and SIGINT reach the event loop through a socket pair, the one thing a
// signal handler may safely do being a write.
int signalPipe[2] = {-1, -1};
void onSignal(int)
{
    // The value means nothing; the arrival of a byte is what makes the other end readable and
    // wakes the notifier.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

// The two try blocks separate the exit codes: a usage error in the first prints the help and
// returns 2, a base::Error in the second prints its text and returns 1. A normal end returns the
// event loop's code.
int runServe(const QByteArrayList &arguments, QTextStream &out, QTextStream &err)
{
    // Declared outside the try block because the catch needs it for the help text.
    cli::CommandLine line = commandLine();
    BoardServer::Settings settings;
    QHostAddress address(QHostAddress::LocalHost);
    int port = kDefaultPort;
    QString certFile, keyFile, usersFile, newUser;
    try {
        line.parse(arguments);
        // Answered before the checks below, so asking for help works without naming a database.
        if (const std::optional<QString> answer = line.answer()) {
            out << *answer << Qt::flush;
            return 0;
        }
        if (!line.positionalArguments().isEmpty())
            throw cli::UsageError{QStringLiteral("Argumento inesperado: %1").arg(line.positionalArguments().first())};
        usersFile = line.value(QStringLiteral("users"));
        newUser = line.value(QStringLiteral("add-user"));
        // Storing a user needs no database, so the connection and server options are neither
        // required nor checked in this mode.
        if (!newUser.isEmpty()) {
            if (usersFile.isEmpty())
                throw cli::UsageError{QStringLiteral("A opção --add-user vale só com --users.")};
        } else {
            settings.connection = parseConnectionOptions(line);
            // setAddress takes a literal IP address and returns false for a host name, which is
            // therefore refused here.
            if (line.isSet(QStringLiteral("address")) && !address.setAddress(line.value(QStringLiteral("address"))))
                throw cli::UsageError{QStringLiteral("--address: endereço IP inválido.")};
            // Port 0 is allowed: the system then picks a free port, and the start message shows
            // which.
            port = number(line, QStringLiteral("port"), kDefaultPort, 0, 65535);
            settings.refreshSeconds = number(line, QStringLiteral("refresh"), 60, 1, 3600);
            settings.workers = number(line, QStringLiteral("workers"), 2, 1, 16);
            // Four jobs for each worker, but at least 8: 1 or 2 workers give 8, 3 give 12 and 16
            // give 64.
            settings.maxJobs = std::max(8, settings.workers * 4);
            certFile = line.value(QStringLiteral("tls-cert"));
            keyFile = line.value(QStringLiteral("tls-key"));
            // Exactly one of the two being empty is the error; both empty means plain HTTP, which
            // the second stage accepts on a loopback address only.
            if (certFile.isEmpty() != keyFile.isEmpty())
                throw cli::UsageError{QStringLiteral("Informe --tls-cert e --tls-key juntos.")};
        }
    } catch (const cli::UsageError &e) {
        err << e.message << Qt::endl << line.helpText() << Qt::flush;
        return 2;
    }

    try {
        if (!newUser.isEmpty()) {
            // The name is checked before the password is asked for, so nobody types one twice only
            // to have the name refused.
            if (!BoardUsers::validName(newUser))
                throw base::Error(QStringLiteral("Nome de usuário inválido: use letras, números, '.', '_' ou '-' (até 64)."));
            BoardUsers::addUser(usersFile, newUser, readPassword(err));
            out << QStringLiteral("Usuário %1 gravado em %2.").arg(newUser, usersFile) << Qt::endl;
            return 0;
        }
        // Past this machine, screens reach the board over the plant's network: only
        // with TLS and an access list.
        if (!address.isLoopback() && (certFile.isEmpty() || usersFile.isEmpty()))
            throw base::Error(QStringLiteral("Fora do endereço local o quadro exige TLS (--tls-cert e --tls-key) "
                                             "e um arquivo de usuários (--users)."));
        // On a loopback address the file is optional, but once named it must hold at least one
        // user.
        if (!usersFile.isEmpty()) {
            settings.users = BoardUsers::load(usersFile);
            if (settings.users->isEmpty())
                throw base::Error(QStringLiteral("O arquivo de usuários %1 não tem usuários.").arg(usersFile));
        }

        qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category}: %{message}"));
        // Built only after the users are in settings, which it receives here.
        BoardServer server(settings);
        std::optional<QSslConfiguration> tls;
        if (!certFile.isEmpty()) {
            QFile cert(certFile), key(keyFile);
            if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
                throw base::Error(QStringLiteral("Não foi possível ler o certificado ou a chave TLS."));
            const QSslCertificate certificate(&cert, QSsl::Pem);
            // Read once into memory, because the key may be parsed twice and the file would be at
            // its end the second time.
            const QByteArray pem = key.readAll();
            // QSslKey has to be told the algorithm and is null when the PEM does not match it, so
            // RSA is tried first and then EC.
            QSslKey privateKey(pem, QSsl::Rsa, QSsl::Pem);
            if (privateKey.isNull())
                privateKey = QSslKey(pem, QSsl::Ec, QSsl::Pem);
            if (certificate.isNull() || privateKey.isNull())
                throw base::Error(QStringLiteral("O certificado ou a chave TLS não é um PEM válido."));
            tls = QSslConfiguration::defaultConfiguration();
            tls->setLocalCertificate(certificate);
            tls->setPrivateKey(privateKey);
            tls->setProtocol(QSsl::TlsV1_2OrLater);
        }
        // QSslServer is a QTcpServer, so the code below handles both alike. Either one is a child
        // of the board server and is deleted with it.
        QTcpServer *tcp = nullptr;
        if (tls) {
            auto *ssl = new QSslServer(&server);
            ssl->setSslConfiguration(*tls);
            tcp = ssl;
        } else {
            tcp = new QTcpServer(&server);
        }
        if (!tcp->listen(address, quint16(port)))
            throw base::Error(QStringLiteral("Não foi possível escutar em %1:%2: %3")
                                  .arg(address.toString()).arg(port).arg(tcp->errorString()));
        server.bind(tcp);
        out << QStringLiteral("Quadro em %1://%2:%3/")
                   .arg(certFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"),
                        address.protocol() == QAbstractSocket::IPv6Protocol
                            ? QString(QLatin1Char('[') + address.toString() + QLatin1Char(']'))
                            : address.toString())
                   .arg(tcp->serverPort())
            << Qt::endl;

        // The pair has to exist before the handlers are installed below; until then signalPipe
        // holds -1 and a handler would have nowhere to write.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            throw base::Error(QStringLiteral("Não foi possível preparar o tratamento de sinais."));
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        // The captured references stay valid because exec() runs inside this same scope, while the
        // locals are alive.
        QObject::connect(&notifier, &QSocketNotifier::activated, &server, [&] {
            char c;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
            // Switched off after the first byte, so a second signal does not start another timer;
            // it does not hasten the end either.
            notifier.setEnabled(false);
            // No new connections; the answers under way are written, then the loop ends.
            tcp->close();
            // Looks every 50 ms whether answers are still pending and quits at the first look that
            // finds none. Even an idle server therefore takes one interval to stop, and a slow
            // answer holds the end back until it is done.
            auto *wait = new QTimer(&server);
            QObject::connect(wait, &QTimer::timeout, &server, [&server] {
                if (server.pending() == 0)
                    QCoreApplication::quit();
            });
            wait->start(50);
        });
        struct sigaction action{};
        // One handler serves both signals, so Ctrl+C in a terminal and a stop from a service
        // manager take the same orderly path.
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);

        const int code = QCoreApplication::exec();
        // Called once the loop has ended and while the server still exists; the closing message
        // follows it.
        server.finish();
        err << "Quadro encerrado." << Qt::endl;
        return code;
    } catch (const base::Error &e) {
        err << e.message() << Qt::endl;
        return 1;
    }
}
