// A screen-saver manager ends its program with SIGTERM, a terminal with
// SIGINT or SIGHUP. The program then ends as at the end of a session on the
// platform: each of its top-level windows is asked to close, takes down what
// it holds (songs, OpenGL contexts, temporary files) and the message loop
// ends as usual. A second signal ends the process at once.
#pragma once

namespace platform {

// Blocks the signals in the calling thread (and so in every thread started
// after it) and starts the thread that waits for them. Call before anything
// else starts a thread.
void WatchTerminationSignals();

}  // namespace platform
