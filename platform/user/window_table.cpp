// The handle table of windows, their hierarchy and geometry, and the stacking
// order of top-level windows.
#include <algorithm>

#include "platform/backend.h"
#include "platform/handle_table.h"
#include "platform/native_host.h"
#include "platform/window_children.h"
#include "window_system.h"

namespace platform {
namespace {

// The handle table owns each window record through a shared pointer; the stack lists only the
// handles of roots, bottom first, and is touched only under TableLock.
struct Table {
  HandleTable<Window> windows{HandleKind::kWindow};
  std::vector<HWND> stack;  // roots, bottom first, under TableLock
};

// The table is allocated on the first call and never freed, so it stays usable even while other
// statics are being destroyed at exit.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

}  // namespace

// Recursive, so a thread already holding the lock can take it again without deadlocking; allocated
// once and never freed, like the table.
std::recursive_mutex& TableLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

// The pointer comes from the table's shared hold and stays valid only while the record is in the
// table; a null handle never reaches the table.
Window* FindWindowRecord(HWND handle) {
  if (handle == nullptr) return nullptr;
  return TheTable().windows.Find(HandleValue(handle)).get();
}

bool IsLiveHandle(HWND handle) { return FindWindowRecord(handle) != nullptr; }

// Returns a copy, so a caller may walk it while windows are created or destroyed; an unknown
// parent gives an empty list.
std::vector<HWND> ChildWindowsOf(HWND parent) {
  Window* window = FindWindowRecord(parent);
  return window != nullptr ? window->children : std::vector<HWND>{};
}

// Adoption is tried only for a non-null handle with no record; when the backend does not know the
// id, AdoptNativeWindow gives null and so does the lookup.
Window* ResolveWindow(HWND handle) {
  Window* window = FindWindowRecord(handle);
  if (window != nullptr || handle == nullptr) return window;
  return FindWindowRecord(AdoptNativeWindow(HandleValue(handle)));
}

// A preset handle is tried first with AddAt; when it is unset or already taken, AddHeld picks a
// fresh handle and writes it back into the record. A full table (handle 0) gives null.
Window* AddWindowRecord(std::unique_ptr<Window> window) {
  std::shared_ptr<Window> record(std::move(window));
  HandleTable<Window>& windows = TheTable().windows;
  // A window of the display keeps the display's id as its handle when it
  // has one (no handle of ours equals a display's id); every other window
  // gets a handle of the window kind.
  if (record->handle == nullptr || !windows.AddAt(HandleValue(record->handle), record)) {
    uintptr_t handle = windows.AddHeld(record);
    if (handle == 0) return nullptr;
    record->handle = reinterpret_cast<HWND>(handle);
  }
  return record.get();
}

// Remove hands back the last shared hold, so the record is still alive while UnstackRoot runs; an
// unknown handle changes nothing.
void RemoveWindowRecord(HWND handle) {
  // The record dies when the last hold on it goes, after the stack forgets it.
  std::shared_ptr<Window> gone = TheTable().windows.Remove(HandleValue(handle));
  if (gone == nullptr) return;
  UnstackRoot(handle);
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> all;
  for (uintptr_t handle : TheTable().windows.Handles()) all.push_back(reinterpret_cast<HWND>(handle));
  return all;
}

// Built lazily on the first call; its rectangle is the screen size at that moment and is not
// updated afterwards.
HWND DesktopHandle() {
  static HWND desktop = nullptr;
  if (desktop == nullptr) {
    auto window = std::make_unique<Window>();
    auto cls = std::make_shared<WindowClass>();
    cls->name = "#32769";
    cls->proc = DefWindowProcA;
    cls->system = true;
    window->windowClass = cls;
    window->proc = DefWindowProcA;
    window->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    int width = 0, height = 0;
    CurrentBackend().ScreenSize(&width, &height);
    window->rect = RECT{0, 0, width, height};
    window->created = true;
    desktop = AddWindowRecord(std::move(window))->handle;
  }
  return desktop;
}

// The desktop and foreign windows never own a store; a window whose parent record is gone counts
// as a root.
bool IsStoreRoot(const Window* window) {
  if (window->foreign || window->handle == DesktopHandle()) return false;
  if (window->parent == nullptr) return true;
  Window* parent = FindWindowRecord(window->parent);
  return parent == nullptr || parent->foreign;
}

// A foreign window met on the way up ends the walk with null, since it has no store of ours.
Window* StoreRootOf(Window* window) {
  while (window != nullptr && !IsStoreRoot(window)) {
    if (window->foreign) return nullptr;
    window = FindWindowRecord(window->parent);
  }
  return window;
}

// Adds each ancestor's left and top; for example, a child at (10, 20) in a top-level window at
// (100, 50) gives (110, 70). The walk stops at the first missing parent record.
POINT ScreenOriginOf(const Window* window) {
  POINT origin{window->rect.left, window->rect.top};
  const Window* at = window;
  while (at->parent != nullptr) {
    Window* parent = FindWindowRecord(at->parent);
    if (parent == nullptr) break;
    origin.x += parent->rect.left;
    origin.y += parent->rect.top;
    at = parent;
  }
  return origin;
}

RECT ScreenRectOf(const Window* window) {
  POINT origin = ScreenOriginOf(window);
  return RECT{origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
              origin.y + (window->rect.bottom - window->rect.top)};
}

// A foreign window counts as shown whatever its style; a chain that reaches a missing parent
// record gives false.
bool IsShownChain(const Window* window) {
  while (window != nullptr) {
    if (!window->foreign && (window->style & WS_VISIBLE) == 0) return false;
    if (window->parent == nullptr) return true;
    window = FindWindowRecord(window->parent);
  }
  return false;
}

bool IsAncestor(HWND ancestor, HWND handle) {
  for (Window* at = FindWindowRecord(handle); at != nullptr; at = FindWindowRecord(at->parent)) {
    if (at->handle == ancestor) return true;
  }
  return false;
}

// Erasing first keeps each root in the stack once. For example, with [A, T1, T2] where the T
// windows are topmost, a plain B becomes [A, B, T1, T2], while a topmost T3 goes to the end.
void StackRootOnTop(HWND root) {
  std::lock_guard<std::recursive_mutex> hold(TableLock());
  auto& stack = TheTable().stack;
  stack.erase(std::remove(stack.begin(), stack.end(), root), stack.end());
  Window* window = FindWindowRecord(root);
  bool topmost = window != nullptr && (window->exStyle & WS_EX_TOPMOST) != 0;
  // A plain window goes below every topmost one; a topmost window on top.
  auto at = stack.end();
  if (!topmost) {
    at = std::find_if(stack.begin(), stack.end(), [](HWND h) {
      Window* w = FindWindowRecord(h);
      return w != nullptr && (w->exStyle & WS_EX_TOPMOST) != 0;
    });
  }
  stack.insert(at, root);
}

void UnstackRoot(HWND root) {
  std::lock_guard<std::recursive_mutex> hold(TableLock());
  auto& stack = TheTable().stack;
  stack.erase(std::remove(stack.begin(), stack.end(), root), stack.end());
}

// Returns a copy taken under the lock, so callers may walk it without holding TableLock.
std::vector<HWND> StackedRoots() {
  std::lock_guard<std::recursive_mutex> hold(TableLock());
  return TheTable().stack;
}

// An id already adopted returns its existing record; if the native id is taken as a handle,
// AddWindowRecord gives another handle, and this loop still finds the window by nativeId
// afterwards.
HWND AdoptNativeWindow(uint64_t id) {
  if (id == 0) return nullptr;
  for (HWND handle : AllWindows()) {
    Window* window = FindWindowRecord(handle);
    if (window != nullptr && window->foreign && window->nativeId == id) return handle;
  }
  RECT screen{};
  if (!CurrentBackend().NativeWindowRect(id, &screen)) return nullptr;
  auto window = std::make_unique<Window>();
  window->foreign = true;
  window->nativeId = id;
  window->rect = screen;
  window->style = WS_VISIBLE;
  window->created = true;
  // The native id is the handle, so that a number passed on a command line
  // names the same window here.
  window->handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
  Window* added = AddWindowRecord(std::move(window));
  return added != nullptr ? added->handle : nullptr;
}

}  // namespace platform
