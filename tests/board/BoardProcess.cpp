/*
 * Runs the board server as a child process and talks to it over raw sockets. The constructor
 * starts the program and reads its output until the line with the port appears; request then opens
 * a new socket to that port on each call and reads one answer. A port left at 0 means the server
 * never came up, and a Reply with status 0 means no HTTP answer came. stop ends the process, and
 * the destructor calls it when the process is still running.
 */
#include "BoardProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <csignal>
#include <memory>

// Names are compared without regard to case, as HTTP has them; the first match wins, and an absent
// header gives an empty value.
QByteArray BoardProcess::Reply::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QJsonObject BoardProcess::Reply::object() const
{
    // A body that is not a JSON object gives an empty one, so the caller sees default values for
    // the missing keys rather than a parse error.
    return QJsonDocument::fromJson(body).object();
}

QJsonArray BoardProcess::Reply::array() const
{
    return QJsonDocument::fromJson(body).array();
}

BoardProcess::BoardProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inserted over the system's variables, so a name present in both takes the value from extra.
    env.insert(extra);
    m_process.setProcessEnvironment(env);
    m_process.start(program, QStringList{QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0")}
                                 + arguments);
    // The program says where it listens once it does.
    static const QRegularExpression listening(QStringLiteral("Quadro em https?://[^:]+:(\\d+)/"));
    // Output is gathered across reads because the line may arrive in pieces.
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Gives up after 30 seconds, or as soon as the program ends by itself.
    while (clock.elapsed() < 30000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(out));
        if (m.hasMatch()) {
            m_port = m.captured(1).toInt();
            return;
        }
    }
    // Reached without a port. The wait lets a program that is ending finish, so that exitCode()
    // has its final value.
    m_process.waitForFinished(5000);
}

BoardProcess::~BoardProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

int BoardProcess::stop()
{
    // A pid of 0 would make kill signal the whole process group, the test itself included.
    if (m_process.state() != QProcess::NotRunning && m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    // -1 tells a process that crashed or was killed from one that ended with its own code.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString BoardProcess::errorText()
{
    // Reading drains the channel, so the text is kept and a later call returns the earlier part as
    // well.
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

BoardProcess::Reply BoardProcess::request(const QByteArray &method, const QByteArray &target,
                                          const QList<QByteArray> &headers, bool tls, const QSslCertificate &ca) const
{
    Reply reply;
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto ssl = std::make_unique<QSslSocket>();
        QSslConfiguration conf = ssl->sslConfiguration();
        // Replaces the default list, so the system's authorities are not accepted.
        conf.setCaCertificates({ca});
        ssl->setSslConfiguration(conf);
        // Connects by name, since the certificate is checked against the host name asked for.
        ssl->connectToHostEncrypted(QStringLiteral("localhost"), quint16(m_port));
        if (!ssl->waitForEncrypted(20000))
            return reply;
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        if (!socket->waitForConnected(10000))
            return reply;
    }
    // The target goes out as given, without encoding or tidying, so a path with ".." reaches the
    // server intact.
    QByteArray raw = method + ' ' + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
    for (const QByteArray &h : headers)
        raw += h + "\r\n";
    socket->write(raw + "\r\n");
    socket->flush();

    // Reads until the answer's body is whole (Content-Length) or the server closes.
    QByteArray data;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        // Half a second of silence does not end the reading while the connection stands; the loop
        // stops here once nothing is buffered and the server has closed.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(500)
            && socket->state() != QAbstractSocket::ConnectedState)
            break;
        data += socket->readAll();
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            static const QRegularExpression contentLength(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
            const auto m = contentLength.match(QString::fromLatin1(data.left(headerEnd)));
            if (m.hasMatch())
                length = m.captured(1).toLongLong();
        }
        // The 4 is the blank line after the headers: with headerEnd at 100 and a length of 20, the
        // answer is whole at 124 bytes. Without a Content-Length, the closing or the 60 seconds
        // end the loop.
        if (headerEnd >= 0 && length >= 0 && data.size() >= headerEnd + 4 + length)
            break;
    }
    if (headerEnd < 0 || !data.startsWith("HTTP/1."))
        return reply;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    // "HTTP/1.1 404 Not Found" gives 404; a line with no second word gives 0.
    reply.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // Cut at the first colon, so a value holding colons, such as a time, stays whole.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    reply.body = data.mid(headerEnd + 4);
    if (length >= 0)
        reply.body.truncate(length);
    return reply;
}
