#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

// "r08 serve" run as a plant runs it, on a port the system picks, and spoken to over
// real sockets: plain HTTP/1.1 bytes, so that a test can send what no well-behaved
// client would.
class BoardProcess
{
public:
    struct Reply
    {
        int status = 0; // 0: no HTTP answer (the connection was refused or dropped)
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
        QJsonObject object() const; // the body as a JSON object
        QJsonArray array() const;
    };

    // Starts the program with the arguments after "serve"; `ok` says whether it came
    // up listening (else exitCode() and errorText() say why it did not).
    BoardProcess(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &extra = {});
    ~BoardProcess();

    bool isListening() const { return m_port > 0; }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // Ends it with SIGTERM and waits; its exit code.
    int stop();
    int exitCode() const { return m_process.exitCode(); }
    QString errorText();

    // One request on a new connection. With `tls`, over TLS trusting `ca` alone.
    Reply request(const QByteArray &method, const QByteArray &target, const QList<QByteArray> &headers = {},
                  bool tls = false, const QSslCertificate &ca = QSslCertificate()) const;
    Reply get(const QByteArray &target, const QList<QByteArray> &headers = {}) const
    {
        return request("GET", target, headers);
    }

private:
    mutable QProcess m_process;
    int m_port = 0;
    QByteArray m_stderr;
};
