#pragma once

#include <QWindow>
#include <atomic>
#include <thread>

// A key a user presses while the program is busy. The window system queues it for
// the window that has the keyboard, and the program sees it only when it next reads
// its input. Here another thread hands the key to Qt's window-system queue, as a
// keyboard driver does; construct it while the code under test is busy (from a
// callback of that code) and let it go once the program has read its input again.
class KeyWhileBusy
{
public:
    KeyWhileBusy(QWindow *window, Qt::Key key);
    // Serves the event loop until the program has taken the key.
    ~KeyWhileBusy();
    KeyWhileBusy(const KeyWhileBusy &) = delete;
    KeyWhileBusy &operator=(const KeyWhileBusy &) = delete;

    // The program has read the key (known to this object a moment after it happened).
    bool taken() const { return m_taken; }

private:
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_taken{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
