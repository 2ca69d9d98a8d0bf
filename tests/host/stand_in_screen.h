// The saver's own window procedure as the host tests give it: it records
// every message that reaches it and ends each with SaverDefaultProc, as the
// saver's ScreenSaverProc must. A test may plant an answer of its own.
#pragma once

#include <functional>
#include <vector>

#include "host/saver_host.h"

namespace host_test {

struct Reached {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The messages that reached ScreenSaverProc since the last ClearReached.
std::vector<Reached>& ReachedScreen();
void ClearReached();
bool ScreenSaw(UINT message);

// When set and it returns true, its result answers the message in place of
// SaverDefaultProc's (WM_CREATE answering -1, for example).
using ScreenAnswer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
void SetScreenAnswer(ScreenAnswer answer);

}  // namespace host_test
