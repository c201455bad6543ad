#pragma once

namespace data {

// How long the connection waits on a database server before it gives up with an
// error that names the server and the wait. A plant's biggest day runs each of its
// statements in a few seconds; the limits are there for a server that went silent.
struct WaitLimits
{
    // Connecting, until the server has accepted the login.
    int connectSeconds = 15;
    // One statement, from sending it to its last row.
    int statementSeconds = 300;
    // Quiet time on an idle link before the system starts probing whether the
    // server is still there (three unanswered probes, a third of this apart, end it).
    int keepaliveSeconds = 30;
};

} // namespace data
