#pragma once

namespace host {

// Gives Qt the private runtime folder a login session would have provided, before the
// application object exists. Run from cron or a service, a process has no
// XDG_RUNTIME_DIR, and Qt then warns on stderr on every run although it goes on with
// the same folder this picks ($TMPDIR/runtime-<user>). Nothing is set when that folder
// cannot be made ours alone (another owner, open to others): Qt then reports the
// problem itself.
void provideRuntimeDirectory();

} // namespace host
