// The cursor. SetCursor with null hides the pointer on the backend. Stock
// cursors are loaded in icons.cpp.
#include "platform/backend.h"
#include "platform/testing.h"
#include "window_system.h"

namespace platform {
namespace {

struct CursorState {
  HCURSOR current = nullptr;
  bool shown = true;
};

CursorState& Cursor() {
  static CursorState* state = new CursorState;
  return *state;
}

}  // namespace

void ApplyCursor() {
  CursorState& state = Cursor();
  bool shown = state.current != nullptr;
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
