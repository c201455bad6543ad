#include "KeyWhileBusy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QInputDevice>
#include <QThread>
#include <QtTest>

KeyWhileBusy::KeyWhileBusy(QWindow *window, Qt::Key key)
{
    // The keyboard device belongs to the application's thread: make sure it exists
    // before a key arrives from another one.
    QInputDevice::primaryKeyboard();
    m_thread = std::thread([this, window, key] {
        m_started = true;
        // From another thread the event is queued, and the call returns once the
        // program's event loop has delivered it.
        qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier);
        m_taken = true;
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier);
        m_done = true;
    });
    while (!m_started)
        std::this_thread::yield();
    // Queuing takes microseconds once the thread runs; the margin covers a busy machine.
    QThread::msleep(200);
}

KeyWhileBusy::~KeyWhileBusy()
{
    const QDeadlineTimer deadline(30000);
    while (!m_done) {
        if (deadline.hasExpired())
            qFatal("the key pressed while busy was never read");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    m_thread.join();
}
