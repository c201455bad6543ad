#pragma once

class QWidget;

namespace forms {

// The window a new window of the module is opened from: the window the user works
// in (the active one, the host's when the host opened it), else the visible window
// of its Qt parent, else none.
QWidget *openingWindow(const QWidget *window);

// Readies a top-level window that is about to be shown so that the window manager
// treats it as what it is: a window transient for the window that opened it, and
// placed centred over that window (with no opener, centred on the screen). The
// window's client area is centred over the opener's, so that frames alike stand
// alike too.
void placeOverOpeningWindow(QWidget *window);

// Keeps a window of the module from being minimised. The module's windows ask the
// window manager for no minimise button, but a window manager may offer it anyway
// (openbox does for every dialog): a modal window minimised where no task bar
// brings it back leaves its application blocked and out of sight. Minimised all
// the same, the window comes straight back as it was.
void keepFromMinimising(QWidget *window);

} // namespace forms
