#pragma once

#include <functional>

class QWidget;

namespace forms {

// Runs one event handler of a window the way the application's event dispatch does,
// so that no exception ever travels into Qt's event loop:
// - an error that escapes the handler (base::Error or any std::exception) ends the
//   user's action and is shown in the standard error box; the window stays open;
// - a SilentAbort, or work the user cancelled (base::Cancelled), ends the action
//   with no message.
// Returns true when the handler ran to its end.
bool handleEvent(QWidget *window, const std::function<void()> &handler);

} // namespace forms
