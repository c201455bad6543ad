/*
 * Runs a PostgreSQL server for one test process by calling a shell script, and passes the server's
 * settings on through environment variables. The constructor picks a port, starts the server and
 * copies the assignments the script prints into this process, so code that reads them must run
 * afterwards. The process id in the directory name keeps test programs running at the same time
 * apart.
 */
#include "OwnCluster.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The zeroed address asks for port 0, which lets the system choose a free one; getsockname
    // then tells which.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

OwnCluster::OwnCluster()
    : m_dir(QStringLiteral("/tmp/r08-pg-own-%1").arg(QCoreApplication::applicationPid()))
{
    const int port = freeLoopbackPort();
    if (port == 0)
        qFatal("no free loopback port for the test's own server");
    m_port = QString::number(port);

    // "export NAME=value NAME=value ..."
    const QString exports = run(QStringLiteral("start"));
    static const QRegularExpression assignment(QStringLiteral(R"((R08_PG_\w+)=(\S+))"));
    auto it = assignment.globalMatch(exports);
    while (it.hasNext()) {
        const auto m = it.next();
        qputenv(m.captured(1).toLatin1().constData(), m.captured(2).toLocal8Bit());
    }
    m_started = true;
}

OwnCluster::~OwnCluster()
{
    if (m_started)
        run(QStringLiteral("stop"));
}

QString OwnCluster::run(const QString &command) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both values replace inherited ones, so the script works on this cluster.
    env.insert(QStringLiteral("R08_PG_DIR"), m_dir);
    env.insert(QStringLiteral("R08_PG_PORT"), m_port);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(R08_PG_CLUSTER_SCRIPT), command});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("pg-cluster.sh %s failed: %s", qPrintable(command), p.readAllStandardError().constData());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}
