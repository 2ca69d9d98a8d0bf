// The end of a session, as the platform ends a program at logout: its modal
// dialogs are cancelled and its shown top-level windows destroyed, so each
// takes down what it holds (songs, OpenGL contexts, temporary files) and the
// program's message loop ends as usual. No window is asked whether it agrees:
// the end of a session is not input, and nothing a window asks for (the
// screen-saver password included) can keep the session.
#pragma once

namespace platform {

// Runs on the message loop's thread (another thread schedules it as an
// event). A modal dialog runs a loop of its own further down the stack: the
// dialogs are ended first and the windows go on a later try, once those
// loops have returned; a program that shows no window yet is tried again
// until it does.
void EndSession();

}  // namespace platform
