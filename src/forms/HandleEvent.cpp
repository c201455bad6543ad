/*
 * Turns the errors a handler throws into a false result, with a message box for some.
 */
#include "HandleEvent.h"

#include "Messages.h"
#include "SilentAbort.h"
#include "base/Error.h"
#include "reporting/Progress.h"

namespace forms {

bool handleEvent(QWidget *window, const std::function<void()> &handler)
{
    // SilentAbort derives from base::Error, so its clause must come first; otherwise it would open
    // an empty error box.
    try {
        handler();
        return true;
    } catch (const SilentAbort &) {
    } catch (const base::Cancelled &) {
        // The user stopped the work: nothing to say.
    } catch (const base::Error &e) {
        showError(window, e.message());
    } catch (const std::exception &e) {
        showError(window, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace forms
