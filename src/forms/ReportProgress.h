#pragma once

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
// reporting::Cancelled, which the standard event handling ends without a word. The
// window and the cursor go with the object, or earlier through end().
class ReportProgress
{
public:
    // The window that started the work; not owned. The progress window is its child.
    explicit ReportProgress(QWidget *window);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    reporting::Progress progress();
    // Closes the progress window and gives the cursor back, before what follows the
    // work (a message, the preview, the print dialog). Throws reporting::Cancelled
    // when the user asked to stop after the work last heard of it.
    void end();

    bool cancelled() const { return m_cancelled; }
    // The progress window, once shown.
    QWidget *window() const { return m_window; }

private:
    bool step(const reporting::ProgressStep &step);
    void showWindow();
    void close();

    QPointer<QWidget> m_owner;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_window;
    QLabel *m_text = nullptr;
    bool m_cancelled = false;
    bool m_ended = false;
};

} // namespace forms
