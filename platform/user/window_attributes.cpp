// Queries and changes of a window: hierarchy, visibility, enabling, position
// and size, text, and the window longs.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/native_host.h"
#include "window_system.h"

namespace platform {

// Makes a window visible for the first time after its creation, or again.
void ShowCreatedWindow(Window* window) {
  // The handle is kept because WM_SHOWWINDOW runs the window's procedure. SendAndFind looks the
  // record up again afterwards, and a missing or destroying window ends the show.
  HWND handle = window->handle;
  window = SendAndFind(handle, WM_SHOWWINDOW, TRUE, 0);
  if (window == nullptr || window->destroying) return;
  window->style |= WS_VISIBLE;
  window->shownOnce = true;
  // Everything the window covers needs painting now, its children included.
  std::vector<Window*> pending{window};
  // This walks the tree depth first with a stack. A hidden window stops the walk below it, so its
  // descendants are not invalidated.
  while (!pending.empty()) {
    Window* at = pending.back();
    pending.pop_back();
    if ((at->style & WS_VISIBLE) == 0) continue;
    InvalidateWhole(at, true);
    for (HWND child : at->children) {
      if (Window* kid = FindWindowRecord(child)) pending.push_back(kid);
    }
  }
  // A store root is raised to the top of the stack before the backend is told about it, so it is
  // composed in front.
  if (IsStoreRoot(window)) {
    StackRootOnTop(handle);
    SyncRootWithBackend(window);
  }
  // Only windows without a parent are activated when first shown.
  if (window->parent == nullptr) ActivateOnShow(window);
}

namespace {

void HideWindow(Window* window) {
  HWND handle = window->handle;
  // WM_SHOWWINDOW goes out while the window is still marked visible; the style bit is cleared only
  // if the record still exists afterwards.
  window = SendAndFind(handle, WM_SHOWWINDOW, FALSE, 0);
  if (window == nullptr) return;
  window->style &= ~WS_VISIBLE;
  ForgetFocusOf(window);
  window = FindWindowRecord(handle);
  if (window != nullptr && IsStoreRoot(window)) SyncRootWithBackend(window);
}

// Moves and sizes a window, telling it what changed.
void PlaceWindow(Window* window, const RECT& rect, bool repaint) {
  HWND handle = window->handle;
  // The new rectangle is stored before any message goes out, so WM_SIZE and WM_MOVE handlers read
  // the new place. For example, going from (0,0,100,50) to (10,0,110,50) keeps the size, so only
  // WM_MOVE is sent, with x 10 and y 0.
  RECT old = window->rect;
  window->rect = rect;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  bool sized = width != old.right - old.left || height != old.bottom - old.top;
  bool moved = rect.left != old.left || rect.top != old.top;
  if (IsStoreRoot(window)) {
    // The store is resized only when the size changes, and before the backend sync, so the backend
    // sees a store of the new size.
    if (sized) EnsureStore(window);
    SyncRootWithBackend(window);
  }
  if (sized) window = SendAndFind(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  // A null result means the window was gone after WM_SIZE, so no WM_MOVE or repaint follows.
  if (window == nullptr) return;
  if (moved) window = SendAndFind(handle, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (window != nullptr && repaint && (sized || moved)) InvalidateWhole(window, true);
}

Window* LiveWindow(HWND handle) {
  Window* window = FindWindowRecord(handle);
  // Records marked foreign are refused, so every function using this helper acts only on the
  // layer's own windows.
  return window != nullptr && !window->foreign ? window : nullptr;
}

}  // namespace
}  // namespace platform

using namespace platform;

BOOL WINAPI IsWindow(HWND handle) { return ResolveWindow(handle) != nullptr ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND handle) {
  Window* window = FindWindowRecord(handle);
  return window != nullptr && IsShownChain(window) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
  Window* window = FindWindowRecord(handle);
  return window != nullptr && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL WINAPI IsChild(HWND parent, HWND handle) {
  // A window is never its own child, and a null parent matches nothing. The walk climbs while each
  // window has WS_CHILD, so it stops at the first top-level window. A button in a dialog is a
  // child of the dialog, but not of the dialog's owner.
  if (parent == nullptr || parent == handle) return FALSE;
  for (Window* at = FindWindowRecord(handle); at != nullptr && (at->style & WS_CHILD) != 0;
       at = FindWindowRecord(at->parent)) {
    if (at->parent == parent) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
  Window* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  // The result is the previous disabled state, not success: TRUE means the window had been
  // disabled. A request that changes nothing sends no WM_ENABLE.
  BOOL wasDisabled = (window->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    window->style &= ~WS_DISABLED;
    SendAndFind(handle, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    window->style |= WS_DISABLED;
    // Focus held by the window or one of its descendants is dropped before WM_ENABLE goes out.
    if (GetFocus() != nullptr && IsAncestor(handle, GetFocus())) SetFocus(nullptr);
    SendAndFind(handle, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

HWND WINAPI GetParent(HWND handle) {
  Window* window = FindWindowRecord(handle);
  if (window == nullptr) return nullptr;
  // A child, or any window with a parent, gives its parent; a top-level window gives its owner,
  // which may be null.
  if ((window->style & WS_CHILD) != 0 || window->parent != nullptr) return window->parent;
  return window->owner;
}

HWND WINAPI GetDesktopWindow() { return DesktopHandle(); }

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  // Top-level windows only, front first, as the platform searches them. Class
  // names compare without case; titles exactly.
  std::vector<HWND> order = StackedRoots();
  // StackedRoots lists the bottom window first, so reversing it puts the front window first.
  // Windows missing from the stack follow in AllWindows order.
  std::reverse(order.begin(), order.end());
  for (HWND handle : AllWindows()) {
    if (std::find(order.begin(), order.end(), handle) == order.end()) order.push_back(handle);
  }
  for (HWND handle : order) {
    Window* window = FindWindowRecord(handle);
    if (window == nullptr || window->foreign || window->destroying ||
        handle == DesktopHandle() || (window->style & WS_CHILD) != 0) {
      continue;
    }
    // A class given as an atom is not compared, so it matches any class here.
    if (className != nullptr && !IS_INTRESOURCE(className) &&
        strcasecmp(window->windowClass->name.c_str(), className) != 0) {
      continue;
    }
    // Titles compare exactly, case included.
    if (windowName != nullptr && window->title != windowName) continue;
    return handle;
  }
  // Another run of the program may show the window (a saver already running
  // full-screen); the backend finds it on the display.
  if (className != nullptr && IS_INTRESOURCE(className)) return nullptr;
  uint64_t native = CurrentBackend().FindNativeWindow(className, windowName);
  return native != 0 ? AdoptNativeWindow(native) : nullptr;
}

BOOL WINAPI ShowWindow(HWND handle, int command) {
  Window* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  // The result is whether the window was visible before. Any command other than SW_HIDE shows a
  // hidden window the same way. For an already visible top-level window, only commands that do not
  // suppress activation activate it again.
  BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (wasVisible) HideWindow(window);
  } else if (!wasVisible) {
    ShowCreatedWindow(window);
  } else if (window->parent == nullptr && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
             command != SW_SHOWMINNOACTIVE) {
    ActivateOnShow(window);
  }
  return wasVisible;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
  Window* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  // Negative sizes are clamped to zero, so MoveWindow(h, 10, 10, -5, 20) gives the rectangle
  // (10,10,10,30).
  PlaceWindow(window, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, repaint);
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  // Z-order applies only to top-level windows. Any insertAfter value raises a visible window to
  // the top of the stack; only the topmost pair also changes the topmost style.
  if ((flags & SWP_NOZORDER) == 0 && window->parent == nullptr) {
    if (insertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) window->exStyle &= ~WS_EX_TOPMOST;
    if ((window->style & WS_VISIBLE) != 0) StackRootOnTop(handle);
  }
  RECT rect = window->rect;
  // The rectangle is shifted as a whole, so a move alone keeps its size.
  if ((flags & SWP_NOMOVE) == 0) OffsetRect(&rect, x - rect.left, y - rect.top);
  if ((flags & SWP_NOSIZE) == 0) {
    rect.right = rect.left + std::max(0, cx);
    rect.bottom = rect.top + std::max(0, cy);
  }
  // PlaceWindow runs only on a real change, so a pure z-order or show call sends no WM_SIZE or
  // WM_MOVE. Its handlers may end the window, hence the fresh lookup after it; TRUE is still
  // returned when the window is gone.
  if (!EqualRect(&rect, &window->rect)) PlaceWindow(window, rect, (flags & SWP_NOREDRAW) == 0);
  window = FindWindowRecord(handle);
  if (window == nullptr) return TRUE;
  // Show wins over hide when both flags are given. Otherwise a visible top-level window whose
  // z-order was applied is activated, unless SWP_NOACTIVATE is given.
  if ((flags & SWP_SHOWWINDOW) != 0 && (window->style & WS_VISIBLE) == 0) {
    ShowWindow(handle, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
  } else if ((flags & SWP_HIDEWINDOW) != 0) {
    ShowWindow(handle, SW_HIDE);
  } else if ((flags & SWP_NOACTIVATE) == 0 && window->parent == nullptr &&
             (window->style & WS_VISIBLE) != 0 && (flags & SWP_NOZORDER) == 0) {
    SetActiveWindow(handle);
  }
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  Window* window = ResolveWindow(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
  Window* window = ResolveWindow(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = ScreenRectOf(window);
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
  Window* window = FindWindowRecord(handle);
  if (window == nullptr || point == nullptr) return FALSE;
  POINT origin = ScreenOriginOf(window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) {
  Window* window = LiveWindow(handle);
  if (window == nullptr) return 0;
  // Fixed negative indexes read fields of the record; other indexes read the window extra bytes.
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(GetParent(handle));
    case GWLP_ID:
      return window->id;
    case GWL_STYLE:
      return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA:
      return window->userData;
    default:
      break;
  }
  // An extra index needs room for 4 bytes within the class's windowExtra. With windowExtra 8,
  // indexes 0 to 4 pass and 5 does not. Slots never set read as 0, and each index is a separate
  // slot, so overlapping indexes share no bytes.
  if (index < 0 || index + 4 > window->windowClass->windowExtra) return 0;
  auto it = window->extra.find(index);
  return it == window->extra.end() ? 0 : it->second;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
  Window* window = LiveWindow(handle);
  if (window == nullptr) return 0;
  // The old value is read first through the getter, so each case returns what was there before the
  // change.
  LONG_PTR old = GetWindowLongPtrA(handle, index);
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is not stored, and the old one stays in place.
      if (value != 0) window->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_ID:
      window->id = value;
      return old;
    case GWL_STYLE:
      // Visibility changes only through ShowWindow, so the backend follows.
      window->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
      return old;
    case GWL_EXSTYLE:
      window->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      window->userData = value;
      return old;
    default:
      break;
  }
  // GWL_HWNDPARENT has no case here; being negative, it reaches this check and nothing is stored.
  if (index < 0 || index + 4 > window->windowClass->windowExtra) return 0;
  window->extra[index] = value;
  return old;
}

LONG WINAPI GetWindowLongA(HWND handle, int index) {
  return static_cast<LONG>(GetWindowLongPtrA(handle, index));
}

LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(handle, index, value));
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
  if (LiveWindow(handle) == nullptr) return FALSE;
  // The window's procedure does the storing; the call succeeds when the procedure answers
  // WM_SETTEXT with a non-zero value.
  return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND handle, LPSTR text, int capacity) {
  if (text == nullptr || capacity <= 0) return 0;
  // The buffer is emptied first, so a failed call still leaves a valid empty string.
  text[0] = '\0';
  if (LiveWindow(handle) == nullptr) return 0;
  // The capacity goes in wParam, and the length reported by the procedure is the result.
  return static_cast<int>(
      SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthA(HWND handle) {
  if (LiveWindow(handle) == nullptr) return 0;
  return static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
}

int WINAPI GetClassNameA(HWND handle, LPSTR name, int capacity) {
  Window* window = LiveWindow(handle);
  if (window == nullptr || name == nullptr || capacity <= 0) return 0;
  // One place is left for the terminator: with capacity 4 and a class named Sample, the buffer
  // holds "Sam" and 3 is returned.
  int length = std::min<int>(capacity - 1, static_cast<int>(window->windowClass->name.size()));
  std::memcpy(name, window->windowClass->name.data(), static_cast<size_t>(length));
  name[length] = '\0';
  return length;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* window = LiveWindow(dialog);
  if (window == nullptr) return nullptr;
  // Only direct children are searched, in the order the children list holds them; the first
  // matching id is returned.
  for (HWND child : window->children) {
    Window* kid = FindWindowRecord(child);
    if (kid != nullptr && kid->id == id) return child;
  }
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND handle) {
  Window* window = LiveWindow(handle);
  // Windows without WS_CHILD report 0 as their id.
  return window != nullptr && (window->style & WS_CHILD) != 0 ? static_cast<int>(window->id) : 0;
}
