#include "BusyInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace forms {

namespace {

class InputSink : public QObject
{
public:
    bool escape = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            // The window system asks for a shortcut override before it delivers the
            // key; claimed here, no shortcut runs and the key comes next.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                escape = true;
            event->accept();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

bool escapePressedWhileBusy()
{
    InputSink sink;
    QCoreApplication::instance()->installEventFilter(&sink);
    // Round after round while there is something to deliver: one round may serve other
    // sources before the window system's queue.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers, 200);
    QCoreApplication::instance()->removeEventFilter(&sink);
    return sink.escape;
}

} // namespace forms
