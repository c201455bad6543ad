#pragma once

#include "base/Error.h"

namespace forms {

// Ends the user's action quietly: the event dispatch swallows it without a message.
// Used where a command is refused on purpose (a second report command while one
// runs, a search that found several rows).
class SilentAbort : public base::Error
{
public:
    SilentAbort() : base::Error(QString()) {}
};

} // namespace forms
