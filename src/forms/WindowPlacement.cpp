#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace forms {

namespace {

class MinimiseGuard : public QObject
{
public:
    explicit MinimiseGuard(QWidget *window) : QObject(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowStateChange && (window->windowState() & Qt::WindowMinimized)) {
            // Once the window manager is done minimising it.
            QMetaObject::invokeMethod(
                window,
                [window] {
                    if (!(window->windowState() & Qt::WindowMinimized))
                        return;
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                    window->raise();
                    window->activateWindow();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

QWidget *openingWindow(const QWidget *window)
{
    QWidget *active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return active;
    if (QWidget *parent = window->parentWidget(); parent && parent->window()->isVisible())
        return parent->window();
    return nullptr;
}

void placeOverOpeningWindow(QWidget *window)
{
    QWidget *opener = openingWindow(window);
    QRect area;
    QMargins frame;
    if (opener) {
        // The window's native window exists from here on, so that it names its opener
        // before the window manager first sees it; a Qt parent that was never shown
        // (the module's hidden owner) gives it none.
        (void)window->winId();
        if (QWindow *handle = window->windowHandle(); handle && opener->windowHandle())
            handle->setTransientParent(opener->windowHandle());
        // Placing a window places its frame, which the window manager has not drawn
        // yet: it will be as wide as the opener's.
        area = opener->frameGeometry();
        const QRect client = opener->geometry();
        frame = QMargins(client.left() - area.left(), client.top() - area.top(), area.right() - client.right(),
                         area.bottom() - client.bottom());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect place(QPoint(), window->size().grownBy(frame));
    place.moveCenter(area.center());
    if (opener) {
        // Kept whole on the opener's screen when the opener stands at its edge.
        const QRect screen = opener->screen()->availableGeometry();
        place.moveLeft(qBound(screen.left(), place.left(), qMax(screen.left(), screen.right() - place.width())));
        place.moveTop(qBound(screen.top(), place.top(), qMax(screen.top(), screen.bottom() - place.height())));
    }
    // The client area, placed where the window manager will not move it again.
    window->setGeometry(place.marginsRemoved(frame));
}

void keepFromMinimising(QWidget *window)
{
    window->installEventFilter(new MinimiseGuard(window));
}

} // namespace forms
