#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A display of its own with a real window manager, for the tests that look at windows
// the way a plant terminal's window manager sees them: an Xvfb server on a free display
// number and openbox managing it. Both start with the object and are stopped when it
// goes. Construct it before the application object, then point Qt at it:
//
//   XSession x;
//   if (x.isRunning()) x.useForQt(); // DISPLAY and the xcb platform
//   QApplication app(argc, argv);
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    // Why the display or its window manager could not start.
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    // The environment makes Qt open its windows on this display.
    void useForQt() const;

    // xprop -id window -notype property... on this display: its output, or an empty
    // text when it failed.
    QString xprop(quint64 window, const QStringList &properties) const;
    QString rootProperty(const QString &property) const;
    // Any X tool run on this display (xdotool, ...): its output, empty on failure.
    QString run(const QString &program, const QStringList &arguments) const;

private:
    bool waitForWindowManager();

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_error;
};
