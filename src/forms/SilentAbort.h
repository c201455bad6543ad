#pragma once

#include "data/Error.h"

namespace forms {

// Ends the user's action quietly: the event dispatch swallows it without a message.
// Used where a command is refused on purpose (a second report command while one
// runs, a search that found several rows).
class SilentAbort : public data::Error
{
public:
    SilentAbort() : data::Error(QString()) {}
};

} // namespace forms
