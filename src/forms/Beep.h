#pragma once

#include <functional>

namespace forms {

// The system's default beep, given when a keystroke or a value is refused.
void beep();

// Replaces what beep() does (the system beep when empty) and returns the previous
// handler. Tests install a counter here: the offscreen platform makes no sound.
std::function<void()> setBeepHandler(std::function<void()> handler);

} // namespace forms
