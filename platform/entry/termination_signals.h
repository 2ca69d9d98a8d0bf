// A screen-saver manager ends its program with SIGTERM, a terminal with
// SIGINT or SIGHUP. The program then ends as at the end of a session on the
// platform (platform/session_end.h): its dialogs are cancelled, its windows
// destroyed, and the message loop ends as usual; no window can refuse, as
// none can refuse a logout. A second signal, or a program that has not
// ended a few seconds after the first, ends the process at once.
#pragma once

namespace platform {

// Blocks the signals in the calling thread (and so in every thread started
// after it) and starts the thread that waits for them. Call before anything
// else starts a thread.
void WatchTerminationSignals();

}  // namespace platform
