#pragma once

namespace forms {

// Takes the keys and clicks that reached the application while it was busy (a report's
// data being read) and delivers them to no window: what they were aimed at has changed
// meanwhile, and once a modal window opens, a key aimed at the window under it is
// dropped unseen. Tells whether Escape was among them, so that the caller can honour a
// user who asked to stop. Other events (painting, window changes) go on as usual;
// timers wait for the event loop.
bool escapePressedWhileBusy();

} // namespace forms
