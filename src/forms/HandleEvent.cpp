#include "HandleEvent.h"

#include "Messages.h"
#include "SilentAbort.h"
#include "data/Error.h"
#include "reporting/Error.h"
#include "reporting/Progress.h"

namespace forms {

bool handleEvent(QWidget *window, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort &) {
    } catch (const reporting::Cancelled &) {
        // The user stopped the work: nothing to say.
    } catch (const data::Error &e) {
        showError(window, e.message());
    } catch (const reporting::Error &e) {
        showError(window, e.message());
    } catch (const std::exception &e) {
        showError(window, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace forms
