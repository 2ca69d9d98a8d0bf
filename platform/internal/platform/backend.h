// The contract between the window system and a backend (headless, sdl or
// wayland).
// The window system keeps windows, queues, timers and backing stores; a
// backend only shows the stores of top-level windows, reports native input
// and focus through the injection calls of platform/testing.h, and waits.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/types.h"

namespace platform {

// One monitor showing part of the screen: its rectangle in screen
// coordinates, and whether the display calls it the primary one.
struct MonitorArea {
  RECT screen;
  bool primary;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // The screen in pixels (the primary display).
  virtual void ScreenSize(int* width, int* height) = 0;

  // The monitors showing the screen, in the display's order, one of them
  // marked primary. The window system asks again when a backend reports a
  // change (RefreshMonitors, platform/monitors.h) and keeps what it is told
  // within reason: it drops empty rectangles and picks a primary when none or
  // several are marked. By default one monitor shows the whole screen.
  virtual std::vector<MonitorArea> Monitors() {
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    return {MonitorArea{RECT{0, 0, width, height}, true}};
  }

  // A window with a backing store of its own (a top-level window, or a child
  // of a host window) is shown at `screen`, or moved or resized while shown.
  // `host` is the native id of its host window, 0 for a top-level window.
  // `owner` is the native id of another program's window that owns a
  // top-level one (a dialog over the display settings), 0 for none: the
  // window stays a window of the screen, shown above its owner and marked as
  // belonging to it.
  virtual void ShowRoot(HWND root, const RECT& screen, uint64_t host, uint64_t owner, bool topmost) = 0;
  virtual void HideRoot(HWND root) = 0;
  // Presents `changed` (store coordinates) of a shown root's store.
  virtual void Present(HWND root, const RECT& changed) = 0;
  // Brings a shown root to the front and gives it the input focus.
  virtual void Raise(HWND root) = 0;

  virtual void SetCursorShown(bool shown) = 0;
  // The pointer's screen position when the backend can ask the system.
  virtual bool QueryCursorPos(POINT* point) = 0;

  // While on, the window of ours that has the input focus holds the
  // keyboard and pointer grabs, so that no other program takes input (a
  // saver that asks for a password runs); off releases them.
  virtual void SetInputGrab(bool on) {}
  // Whether the desktop's own screen saver may start while we run.
  virtual void SetDesktopSaverAllowed(bool allowed) {}

  // A native window given by its id (a preview host): its screen rectangle,
  // or false when there is no such window.
  virtual bool NativeWindowRect(uint64_t id, RECT* screen) = 0;

  // A top-level window of another process of ours (another run of the
  // program) by class and title: its native id, or 0. Such a window can be
  // brought to the front with RaiseNative.
  virtual uint64_t FindNativeWindow(const char* className, const char* title) = 0;
  virtual bool RaiseNative(uint64_t id) = 0;

  // OpenGL straight to the display. A backend whose native windows are X11
  // windows makes, for a window drawn by OpenGL, a native child window of
  // its root's window covering `area` (store coordinates of `root`), with
  // the X11 visual `visual`, into which OpenGL presents its frames with no
  // copy through the store. `id` is one made before for the same window: it
  // is moved and sized to `area` instead. Returns the child's X11 id, 0 when
  // the backend has none (headless, Wayland, a root not shown).
  virtual bool X11Windows() const { return false; }
  virtual uint64_t PlaceGlWindow(HWND root, uint64_t id, const RECT& area, uint64_t visual) {
    (void)root, (void)id, (void)area, (void)visual;
    return 0;
  }
  virtual void DestroyGlWindow(uint64_t id) { (void)id; }
  // Whether `root` draws into another program's window (a preview host, a
  // screen-saver manager's window), which can go, with the GL windows in
  // it, at any moment.
  virtual bool InForeignWindow(HWND root) {
    (void)root;
    return false;
  }

  // Delivers pending native events (never blocks).
  virtual void PumpEvents() = 0;
  // Blocks until a native event arrives, Wake is called, or `timeoutMs`
  // passes (-1: no time limit).
  virtual void WaitEvents(int64_t timeoutMs) = 0;
  // Ends a WaitEvents in progress, or the next one; safe from any thread.
  virtual void Wake() = 0;
};

// Told by a backend on the window thread: the native GL window `id` (one
// PlaceGlWindow made) lost pixels of its frame, as when another window that
// covered part of it went. Its window is drawn again and shown whole.
void GlWindowUncovered(uint64_t id);

// The process's backend, chosen on first use: GLIMMER_BACKEND ("headless",
// "sdl", "wayland"), else sdl when an X11 display is named, wayland when a
// Wayland compositor's socket is there, and headless otherwise.
Backend& CurrentBackend();
// The backend once chosen, else null (nothing can be waiting on one yet);
// for other threads, which must not be the ones to start a backend.
Backend* ChosenBackend();
// True when GLIMMER_BACKEND asks for no backend and no display is named:
// the process would run on the headless screen, which nobody sees.
bool NoDisplayNamed();

Backend* CreateHeadlessBackend();
// Null when SDL cannot open a real display.
Backend* CreateSdlBackend();
// Null when no Wayland compositor answers (or the build has no wayland
// backend).
Backend* CreateWaylandBackend();

}  // namespace platform
