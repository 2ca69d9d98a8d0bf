// xscreensaver starts its programs with arguments of its own instead of the
// platform's mode letters:
//   --root, -root                   the full saver (scene, banner, songs) in
//                                   the window the daemon names in
//                                   XSCREENSAVER_WINDOW, else in the root
//                                   window; input and locking are the daemon's
//   --window-id ID, -window-id ID   a preview in window ID, hexadecimal with
//                                   "0x" or decimal
// The saver answers them by running the platform's mode that does the same.
#pragma once

#include <cstddef>

#include "win32.h"

// When `arguments` are xscreensaver's, writes the platform's mode text for
// them into `mode` ("S", or "P" and the window in decimal) and returns true;
// for --root the layer is told to take the daemon's window as the screen.
// False for anything else (the platform's own command line), and for a
// window id that is not a whole number of at most 32 bits.
bool TranslateXscreensaverArguments(LPCSTR arguments, char* mode, size_t size);

// For --root: whether the window XSCREENSAVER_WINDOW names exists (true when
// it names none: the root window is the screen). When it does not, says so
// on the standard error stream: a saver drawn into no window would run
// unseen until the daemon killed it.
bool DaemonWindowExists();
