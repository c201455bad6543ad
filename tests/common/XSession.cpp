#include "XSession.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int kStartTimeoutMs = 15000;

// The server and the window manager end with the test, also when it crashes: left
// running, they would keep the test runner's output open and hold it forever.
void endsWithTheTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

XSession::XSession()
{
    for (const char *tool : {"Xvfb", "openbox", "xprop"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            m_error = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)").arg(QLatin1String(tool));
            return;
        }
    }
    // The server picks a free display number itself and writes it to its output.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    endsWithTheTest(m_server);
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(kStartTimeoutMs);
    QByteArray number;
    while (!number.endsWith('\n') && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("the X server did not start: %1")
                      .arg(QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed());
        stop(m_server);
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    endsWithTheTest(m_windowManager);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!waitForWindowManager()) {
        m_error = QStringLiteral("openbox did not start on %1").arg(m_display);
        stop(m_windowManager);
        stop(m_server);
    }
}

XSession::~XSession()
{
    stop(m_windowManager);
    stop(m_server);
}

// A window manager announces itself on the root window once it manages the screen.
bool XSession::waitForWindowManager()
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() && m_windowManager.state() != QProcess::NotRunning) {
        if (rootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains(QLatin1String("window id")))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void XSession::useForQt() const
{
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

QString XSession::run(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QString XSession::xprop(quint64 window, const QStringList &properties) const
{
    return run(QStringLiteral("xprop"),
               QStringList{QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype")} + properties);
}

QString XSession::rootProperty(const QString &property) const
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
}
