// What the controls and dialogs need of the window system beyond the
// program's calls: a window's children in stacking order (the tab order of a
// dialog's controls), read on the loop's thread.
#pragma once

#include <vector>

#include "win32/types.h"

namespace platform {

// The children of `parent`, bottom of the stack (the first created, unless
// restacked) first; empty for a window that is gone or has none.
std::vector<HWND> ChildWindowsOf(HWND parent);

}  // namespace platform
