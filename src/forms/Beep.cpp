/*
 * Sends each beep to one replaceable handler, or to QApplication when none is set.
 */
#include "Beep.h"

#include <QApplication>

namespace forms {

namespace {
std::function<void()> &beepHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

std::function<void()> setBeepHandler(std::function<void()> handler)
{
    // Taken out before the slot is overwritten, so the caller can restore it later.
    std::function<void()> previous = std::move(beepHandler());
    beepHandler() = std::move(handler);
    return previous;
}

} // namespace forms
