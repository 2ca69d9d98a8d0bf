// The cursor. SetCursor with null hides the pointer on the backend;
// ShowCursor keeps the platform's display count (shown while it is 0 or
// more). Stock cursors are loaded in icons.cpp.
#include "platform/backend.h"
#include "platform/testing.h"
#include "window_system.h"

namespace platform {
namespace {

struct CursorState {
  HCURSOR current = nullptr;
  int showCount = 0;
  bool shown = true;
};

CursorState& Cursor() {
  static CursorState* state = new CursorState;
  return *state;
}

}  // namespace

void ApplyCursor() {
  CursorState& state = Cursor();
  bool shown = state.current != nullptr && state.showCount >= 0;
  if (shown == state.shown) return;
  state.shown = shown;
  CurrentBackend().SetCursorShown(shown);
}

bool CursorShown() { return Cursor().shown; }

}  // namespace platform

using namespace platform;

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous = Cursor().current;
  Cursor().current = cursor;
  ApplyCursor();
  return previous;
}

HCURSOR WINAPI GetCursor() { return Cursor().current; }

int WINAPI ShowCursor(BOOL show) {
  Cursor().showCount += show ? 1 : -1;
  ApplyCursor();
  return Cursor().showCount;
}
