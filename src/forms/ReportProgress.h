#pragma once

#include "base/Error.h"
#include "data/Connection.h"
#include "reporting/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace forms {

// The sign that a report is being made, from the click that started it to its end:
// the wait cursor at once and, when the work lasts longer than half a second, a small
// window over the window that started it, saying what is happening (the statements,
// then page N as pages are laid out or printed), with "Cancelar" (Escape the same),
// which stops the work. Until that window shows, the keys and clicks that reach the
// program go nowhere, for what they were aimed at is changing; Escape among them
// stops the work too.
//
// Hand progress() to the work; when the user stopped it, the work throws
// base::Cancelled, which the standard event handling ends without a word. The
// window and the cursor go with the object, or earlier through end().
//
// Given the connection the work reads, the same holds while one statement runs:
// the progress window paints and hears "Cancelar" and Escape, which stop the
// statement on the server, and past a second it says how long the work has been
// waiting for the database's answer; run the reading through reading() so that the
// stopped statement ends the work as a stop does, not as an error.
class ReportProgress
{
public:
    // The window that started the work and the connection it reads; neither is
    // owned. The progress window is the window's child. caption says what the work
    // does until its first step (empty: the reading of a report).
    explicit ReportProgress(QWidget *window, data::Connection *connection = nullptr,
                            const QString &caption = QString());
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    reporting::Progress progress();
    // Closes the progress window and gives the cursor back, before what follows the
    // work (a message, the preview, the print dialog). Throws base::Cancelled
    // when the user asked to stop after the work last heard of it.
    void end();

    // Runs the part of the work that reads the database: a failure once the user has
    // asked to stop (the statement cancelled on the server) is that stop.
    template <typename Work>
    decltype(auto) reading(Work &&work)
    {
        try {
            return work();
        } catch (const base::Error &) {
            if (m_cancelled)
                throw base::Cancelled();
            throw;
        }
    }

    bool cancelled() const { return m_cancelled; }
    // The progress window, once shown.
    QWidget *window() const { return m_window; }

private:
    bool step(const reporting::ProgressStep &step);
    // Keeps the user heard: shows the window when it is due, lets it paint and take
    // "Cancelar", or takes what was typed meanwhile.
    void attend();
    void whileWaiting();
    void showWindow();
    void close();
    QString text() const;

    QPointer<QWidget> m_owner;
    QPointer<data::Connection> m_connection;
    std::function<void()> m_previousWait;
    QString m_caption;
    QElapsedTimer m_clock;
    // Since when the statement under way has kept the work waiting; invalid between
    // statements.
    QElapsedTimer m_waiting;
    QPointer<QWidget> m_window;
    QLabel *m_text = nullptr;
    bool m_cancelled = false;
    bool m_ended = false;
};

} // namespace forms
