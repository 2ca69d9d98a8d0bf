// Pieces of the wayland backend shared between its files: the shm buffers a
// root's store is copied into, the compositor's outputs, the seat's input,
// and the one surface each shown root has.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "win32/types.h"

struct xdg_surface;
struct xdg_toplevel;
struct wl_cursor_theme;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland {

// One wl_shm buffer of XRGB pixels (the store's own layout), with its own
// mapping. The compositor reads it from attach until it sends release.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  size_t bytes = 0;
  bool busy = false;  // attached, not yet released
  RECT missed{};      // store rows changed since this buffer was last filled
};

// Makes a buffer of width x height pixels; false when shared memory fails.
// `owner` is told of the release through `onRelease`.
bool MakeShmBuffer(wl_shm* shm, int width, int height, ShmBuffer* out, void (*onRelease)(void*, wl_buffer*),
                   void* owner);
void DestroyShmBuffer(ShmBuffer* buffer);

struct RootSurface;

// One toplevel showing `area` (store coordinates) of a root's store: the
// whole store, or, for a root over several outputs, the part on one of them.
struct Pane {
  RootSurface* owner = nullptr;
  RECT area{};
  wl_output* fullscreenOn = nullptr;  // null: an ordinary window
  wl_surface* surface = nullptr;
  xdg_surface* shellSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  bool configured = false;  // the compositor's first configure was acked
  bool owed = false;        // a present waits for a buffer to come back
  ShmBuffer buffers[2];
};

// A shown root: its place on the screen and the panes showing its store.
struct RootSurface {
  HWND root = nullptr;
  RECT screen{};
  std::vector<std::unique_ptr<Pane>> panes;
};

// The pane whose surface this is, or null (a surface of nobody's, or gone).
Pane* PaneOfSurface(wl_surface* surface);

// An output a root covers, and its rectangle on the screen.
struct CoveredOutput {
  wl_output* output;
  RECT screen;
};

// The compositor's outputs as monitors, in the order it announced them.
class Outputs {
 public:
  void Add(wl_output* output, uint32_t name);
  // False when `name` is none of ours (another global went).
  bool Remove(uint32_t name);
  std::vector<MonitorArea> Areas() const;
  // The outputs whose whole area `screen` covers.
  std::vector<CoveredOutput> Covered(const RECT& screen) const;
  bool Known() const;
  // From now on a change is reported to the window system (RefreshMonitors);
  // the outputs announced while the backend starts are simply read.
  void Started() { started_ = true; }

 private:
  struct Output {
    wl_output* output = nullptr;
    uint32_t name = 0;
    RECT screen{};
    bool done = false;
    Outputs* owner = nullptr;
  };
  static void Geometry(void*, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                       int32_t);
  static void Mode(void*, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t);
  static void Done(void*, wl_output*);
  static void Scale(void*, wl_output*, int32_t) {}
  static const wl_output_listener kListener;
  std::vector<std::unique_ptr<Output>> outputs_;
  bool started_ = false;
};

// The seat: keyboard through xkbcommon to virtual keys, pointer in surface
// coordinates to screen coordinates, keyboard focus to the window system.
class Seat {
 public:
  ~Seat();
  void Bind(wl_seat* seat);
  // Where the arrow cursor is made, once the compositor's globals are known.
  void UseCursorFrom(wl_compositor* compositor, wl_shm* shm);
  // Hides the pointer over our surfaces, or lets the compositor show its own.
  void SetCursorShown(bool shown);
  // A surface of ours is about to be destroyed: the pointer is over it no more.
  void Forget(wl_surface* surface) {
    if (pointerSurface_ == surface) pointerSurface_ = nullptr;
  }
  // A focus loss that no focus gain followed in the events just dispatched
  // leaves the program: reported once they are all seen. A held key due to
  // repeat repeats.
  void FinishDispatch();
  // Milliseconds until a held key repeats, -1 when none is held.
  int64_t MsUntilRepeat() const;

 private:
  static void Capabilities(void*, wl_seat*, uint32_t caps);
  static void Name(void*, wl_seat*, const char*) {}
  static const wl_seat_listener kSeatListener;

  static void Keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size);
  static void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*);
  static void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*);
  static void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state);
  static void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t group);
  static void RepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay);
  static const wl_keyboard_listener kKeyboardListener;

  static void PointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
  static void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*);
  static void Motion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y);
  static void Button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state);
  static void Axis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value);
  static const wl_pointer_listener kPointerListener;

  POINT ToScreen(wl_fixed_t x, wl_fixed_t y) const;
  // Shows the arrow, or no cursor, over our surface under the pointer.
  void ApplyCursor();

  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;            // the locks (Num Lock), as the compositor tells
  wl_surface* pointerSurface_ = nullptr;  // ours under the pointer, or null
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_cursor_theme* cursorTheme_ = nullptr;
  wl_surface* cursorSurface_ = nullptr;  // the arrow, made on first use
  int hotspotX_ = 0;
  int hotspotY_ = 0;
  uint32_t enterSerial_ = 0;
  POINT at_{};  // the pointer's screen position, last seen over our surface
  bool cursorShown_ = true;
  // Wayland leaves repeating a held key to the client: the compositor's
  // rate (a second) and delay (ms), and the key held, if it repeats.
  int32_t repeatRate_ = 25;
  int32_t repeatDelay_ = 600;
  uint32_t repeatKey_ = 0;
  UINT repeatVirtualKey_ = 0;  // 0: no key repeats
  std::chrono::steady_clock::time_point nextRepeat_;
  bool focusLost_ = false;
};

// The virtual key for an evdev key code under `keymap` (its unshifted
// symbol, as a US layout names keys; on the keypad, the symbol `state` gives,
// digits under Num Lock), 0 when the engine has none for it. `state` may be
// null: no locks.
UINT VirtualKeyFor(xkb_keymap* keymap, xkb_state* state, uint32_t evdevKey);

}  // namespace platform::wayland
