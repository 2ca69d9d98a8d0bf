// The sdl backend: real windows on X11 through SDL2 (only X11: the wayland
// backend shows on Wayland compositors).
//
// Each shown store root is an SDL window: borderless, covering the display
// when its rectangle is the whole screen, above others when topmost. A root
// placed in another program's window (a preview host given by its X11 id)
// draws into that window, which SDL adopts but which stays the host's: we
// watch it for exposure and destruction only. A root owned by another
// program's window (a dialog over the display settings) is a window of its
// own, marked as belonging to that window and destroyed with it. Presenting
// copies the changed rows of the store into the window surface. Native input
// and focus go through the same injection calls that tests use.
//
// GLIMMER_SCREEN_WINDOW names another program's window (or "root") as the
// whole screen: a screen-saver manager's window, in which the full saver
// runs. The screen is then that window's size, and every top-level root is
// placed in it as in a preview host; input stays the window owner's.
//
// Waiting: SDL_WaitEventTimeout while there is an SDL window, capped so that
// SDL's delayed focus-out handling (it confirms a focus loss a moment later)
// is seen promptly; a condition variable while there is none, as nothing
// native can arrive then. Wake does both, from any thread.
#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "../wake_signal.h"
#include "platform/backend.h"
#include "platform/monitors.h"
#include "platform/testing.h"
#include "platform/text_codec.h"
#include "platform/window_canvas.h"
#include "sdl_parts.h"
#include "win32.h"

namespace platform {
namespace {

// Longest single wait on SDL, so a confirmed focus loss is not held back.
constexpr int kLongestWaitMs = 250;

struct Root {
  SDL_Window* window = nullptr;  // ours, or the host's adopted window
  uint64_t host = 0;             // native host id, 0 for a window of our own
  uint64_t owner = 0;            // another program's window that owns it, 0 for none
  RECT screen{};                 // where the store sits on the screen
};

class SdlBackend : public Backend {
 public:
  bool Start() {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Window surfaces in plain memory: an accelerated one makes a GLX context
    // current on this thread, and then OpenGL through EGL (wgl) cannot be.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A screen-saver manager ends its hack with SIGTERM: let it end us.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Window surfaces as plain X images: SDL would otherwise put an OpenGL
    // renderer behind them and recreate the window (a new native id) for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // X11 alone: the Wayland compositors have a backend of their own, and
    // SDL's Wayland driver faults while starting under weston. Without an X
    // display SDL would pick such a driver, or one that shows nothing.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      std::fprintf(stderr, "glimmerkit: the sdl backend shows on X11 only, and DISPLAY names no X display\n");
      return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "%s: SDL video: %s\n", program_invocation_short_name, SDL_GetError());
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
      std::fprintf(stderr, "%s: no display for the sdl backend\n", program_invocation_short_name);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    x11_ = std::strcmp(driver, "x11") == 0;
    if (x11_) sdl::InstallX11ErrorHandler();
    const char* screenWindow = SDL_getenv("GLIMMER_SCREEN_WINDOW");
    if (screenWindow != nullptr && *screenWindow != '\0') {
      // A screen window that cannot be found leaves nothing to draw in.
      RECT area{};
      screenWindow_ = x11_ ? sdl::X11NamedWindow(screenWindow) : 0;
      if (screenWindow_ == 0 || !sdl::X11WindowScreenRect(screenWindow_, &area)) {
        std::fprintf(stderr, "%s: GLIMMER_SCREEN_WINDOW=%s names no window on the display\n",
                     program_invocation_short_name, screenWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
      }
      width_ = area.right - area.left;
      height_ = area.bottom - area.top;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    wakeEvent_ = SDL_RegisterEvents(1);
    SDL_Rect bounds;
    if (screenWindow_ == 0 && SDL_GetDisplayBounds(0, &bounds) == 0) {
      width_ = bounds.w;
      height_ = bounds.h;
    }
    return true;
  }

  const char* Name() const override { return "sdl"; }

  void ScreenSize(int* width, int* height) override {
    *width = width_;
    *height = height_;
  }

  // RandR's monitors on X11; else SDL's displays, the first its primary;
  // else, and always in a screen window, one monitor showing the screen.
  std::vector<MonitorArea> Monitors() override {
    std::vector<MonitorArea> monitors;
    if (screenWindow_ != 0 || (x11_ && sdl::X11Monitors(&monitors))) {
      return monitors.empty() ? Backend::Monitors() : monitors;
    }
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
      monitors.push_back(MonitorArea{RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}, i == 0});
    }
    return monitors.empty() ? Backend::Monitors() : monitors;
  }

  void ShowRoot(HWND root, const RECT& screen, uint64_t host, uint64_t owner, bool topmost) override {
    Root& r = roots_[root];
    r.screen = screen;
    r.owner = owner;
    int w = std::max<LONG>(1, screen.right - screen.left), h = std::max<LONG>(1, screen.bottom - screen.top);
    if (host == 0) host = screenWindow_;
    if (host != 0) {
      r.host = host;
      r.window = HostWindow(host);
      return;
    }
    if (r.window == nullptr) {
      char title[256] = "";
      GetWindowTextA(root, title, sizeof title);
      bool covers = screen.left == 0 && screen.top == 0 && w == width_ && h == height_;
      DWORD style = static_cast<DWORD>(GetWindowLongA(root, GWL_STYLE));
      Uint32 flags = SDL_WINDOW_HIDDEN;
      if ((style & WS_CAPTION) != WS_CAPTION || covers) flags |= SDL_WINDOW_BORDERLESS;
      // Full screen is a state the window manager gives: SDL asks for it and
      // waits up to 100 ms for the answer, each time the window is shown and
      // hidden. Where no window manager runs (a bare X server), a borderless
      // window over the whole screen already covers it, at once.
      if (covers && (!x11_ || sdl::X11HasWindowManager())) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      if (topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
      // X11 titles are UTF-8 (_NET_WM_NAME); the window's own are bytes.
      std::string utf8Title = platform::TextToUtf8(title);
      r.window = SDL_CreateWindow(utf8Title.c_str(), screen.left, screen.top, w, h, flags);
      if (r.window == nullptr) return;
      windowRoots_[SDL_GetWindowID(r.window)] = root;
      if (x11_ && !rootWatched_) rootWatched_ = sdl::X11WatchRoot(r.window);
      if (x11_) {
        char className[256] = "";
        GetClassNameA(root, className, sizeof className);
        sdl::X11TagWindow(r.window, className, title);
        sdl::X11NameWindow(r.window, utf8Title.c_str());
        // Before the window is first mapped, where a window manager reads it.
        if (owner != 0) sdl::X11OwnBy(r.window, owner);
      }
    } else {
      SDL_SetWindowPosition(r.window, screen.left, screen.top);
      SDL_SetWindowSize(r.window, w, h);
    }
    SDL_ShowWindow(r.window);
  }

  void HideRoot(HWND root) override {
    auto it = roots_.find(root);
    if (it == roots_.end()) return;
    bool heldGrab = grabWanted_ && it->second.window != nullptr && SDL_GetGrabbedWindow() == it->second.window;
    if (it->second.host == 0 && it->second.window != nullptr) {
      windowRoots_.erase(SDL_GetWindowID(it->second.window));
      SDL_DestroyWindow(it->second.window);
    }
    roots_.erase(it);
    if (heldGrab) PassGrabOn();
  }

  void Present(HWND root, const RECT& changed) override {
    auto it = roots_.find(root);
    if (it == roots_.end() || it->second.window == nullptr) return;
    WindowCanvas canvas;
    if (!GetWindowCanvas(root, &canvas)) return;
    Root& r = it->second;
    SDL_Surface* target = SDL_GetWindowSurface(r.window);
    if (target == nullptr) return;
    POINT offset = StoreOffset(r);
    int offsetX = offset.x, offsetY = offset.y;
    SDL_Rect area{changed.left + offsetX, changed.top + offsetY, changed.right - changed.left,
                  changed.bottom - changed.top};
    SDL_Rect whole{0, 0, target->w, target->h};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&area, &whole, &shown)) return;
    const Surface& store = *canvas.surface;
    const uint32_t* from = store.pixels + static_cast<size_t>(shown.y - offsetY) * store.stride + (shown.x - offsetX);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* to = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(shown.y) * target->pitch +
               static_cast<size_t>(shown.x) * target->format->BytesPerPixel;
    SDL_ConvertPixels(shown.w, shown.h, SDL_PIXELFORMAT_ARGB8888, from, store.stride * 4,
                      target->format->format, to, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurfaceRects(r.window, &shown, 1);
  }

  bool X11Windows() const override { return x11_; }

  uint64_t PlaceGlWindow(HWND root, uint64_t id, const RECT& area, uint64_t visual) override {
    auto it = roots_.find(root);
    if (!x11_ || it == roots_.end() || it->second.window == nullptr) return 0;
    POINT offset = StoreOffset(it->second);
    return sdl::X11PlaceGlWindow(it->second.window, id, area.left + offset.x, area.top + offset.y,
                                 area.right - area.left, area.bottom - area.top, visual);
  }

  void DestroyGlWindow(uint64_t id) override {
    covered_.erase(id);
    // The window may be gone with its root already; the request then fails
    // quietly (the error handler passes vanished windows by).
    for (auto& [handle, r] : roots_) {
      if (r.window != nullptr) {
        sdl::X11DestroyGlWindow(r.window, id);
        return;
      }
    }
  }

  bool InForeignWindow(HWND root) override {
    auto it = roots_.find(root);
    return screenWindow_ != 0 || (it != roots_.end() && it->second.host != 0);
  }

  void Raise(HWND root) override {
    auto it = roots_.find(root);
    if (it == roots_.end() || it->second.window == nullptr || it->second.host != 0) return;
    SDL_RaiseWindow(it->second.window);
    SDL_SetWindowInputFocus(it->second.window);
  }

  void SetCursorShown(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

  // SDL's global mouse state is cached between its own events on X11, so
  // X11 asks the server; elsewhere the last reported position stands.
  bool QueryCursorPos(POINT* point) override { return x11_ && sdl::X11PointerPosition(point); }


  void SetInputGrab(bool on) override {
    grabWanted_ = on;
    if (on) {
      SDL_Window* focused = SDL_GetKeyboardFocus();
      if (focused != nullptr && RootOf(SDL_GetWindowID(focused)) != nullptr) sdl::GrabInput(focused, true);
    } else if (SDL_Window* grabbed = SDL_GetGrabbedWindow()) {
      sdl::GrabInput(grabbed, false);
    }
  }

  void SetDesktopSaverAllowed(bool allowed) override { sdl::AllowDesktopSaver(allowed); }

  bool NativeWindowRect(uint64_t id, RECT* screen) override {
    return x11_ && sdl::X11WindowScreenRect(id, screen);
  }

  uint64_t FindNativeWindow(const char* className, const char* title) override {
    return x11_ ? sdl::X11FindTaggedWindow(className, title) : 0;
  }

  bool RaiseNative(uint64_t id) override { return x11_ && sdl::X11RaiseWindow(id); }

  void PumpEvents() override {
    SDL_Event event;
    focusLost_ = false;
    while (SDL_PollEvent(&event)) Handle(event);
    // Focus moving from one of our windows to another arrives as a loss and
    // a gain together; only a loss that no gain follows leaves the program.
    if (focusLost_) InjectFocus(nullptr);
    focusLost_ = false;
  }

  void WaitEvents(int64_t timeoutMs) override {
    if (roots_.empty() && hosts_.empty()) {
      wakeSignal_.Wait(timeoutMs);
      return;
    }
    wakeSignal_.Clear();
    int limit = timeoutMs < 0 ? kLongestWaitMs : static_cast<int>(std::min<int64_t>(timeoutMs, kLongestWaitMs));
    SDL_WaitEventTimeout(nullptr, limit);
  }

  void Wake() override {
    wakeSignal_.Wake();
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
  }

 private:
  SDL_Window* HostWindow(uint64_t id) {
    auto it = hosts_.find(id);
    if (it != hosts_.end()) return it->second;
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    if (window != nullptr) sdl::WatchHostWindow(window);
    hosts_[id] = window;
    return window;
  }

  // Where the store's origin falls on the root's native window: a store
  // placed in a host window sits at its offset inside it.
  POINT StoreOffset(const Root& r) {
    // In the screen window, the screen's origin is the window's.
    if (screenWindow_ != 0 && r.host == screenWindow_) return POINT{r.screen.left, r.screen.top};
    RECT host{};
    if (r.host != 0 && sdl::X11WindowScreenRect(r.host, &host))
      return POINT{r.screen.left - host.left, r.screen.top - host.top};
    return POINT{0, 0};
  }

  // The window holding the grabs went away (a password dialog over the
  // saver closed), and X gives the focus to no other window by itself: the
  // active window of ours takes it back, and with the focus the grabs.
  void PassGrabOn() {
    auto next = roots_.find(GetActiveWindow());
    if (next == roots_.end() || next->second.host != 0 || next->second.window == nullptr) {
      next = std::find_if(roots_.begin(), roots_.end(),
                          [](const auto& entry) { return entry.second.host == 0 && entry.second.window != nullptr; });
    }
    if (next == roots_.end()) return;
    SDL_RaiseWindow(next->second.window);
    SDL_SetWindowInputFocus(next->second.window);
    sdl::GrabInput(next->second.window, true);
  }

  HWND RootOf(Uint32 windowId) {
    auto it = windowRoots_.find(windowId);
    return it == windowRoots_.end() ? nullptr : it->second;
  }

  POINT ToScreen(Uint32 windowId, int x, int y) {
    auto it = roots_.find(RootOf(windowId));
    if (it == roots_.end()) return POINT{x, y};
    return POINT{it->second.screen.left + x, it->second.screen.top + y};
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEMOTION: {
        POINT at = ToScreen(event.motion.windowID, event.motion.x, event.motion.y);
        InjectMouseMove(at.x, at.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MouseButton button = event.button.button == SDL_BUTTON_RIGHT    ? MouseButton::kRight
                             : event.button.button == SDL_BUTTON_MIDDLE ? MouseButton::kMiddle
                                                                        : MouseButton::kLeft;
        if (event.button.button > SDL_BUTTON_RIGHT) break;  // side buttons: none in the engine
        POINT at = ToScreen(event.button.windowID, event.button.x, event.button.y);
        InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, at.x, at.y);
        break;
      }
      case SDL_MOUSEWHEEL:
        InjectMouseWheel(event.wheel.y * 120);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (UINT key = sdl::VirtualKeyFor(event.key.keysym)) {
          InjectKey(key, event.type == SDL_KEYDOWN, static_cast<UINT>(event.key.keysym.scancode));
        }
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
      case SDL_DISPLAYEVENT:
        // A monitor came, went or turned: the window system asks again.
        RefreshMonitors();
        break;
      case SDL_SYSWMEVENT:
        if (FollowCovering(event)) break;
        if (int width = 0, height = 0; sdl::IsX11RootChange(event, &width, &height)) {
          // The X screen or its RandR monitors changed (xrandr --setmonitor
          // and --delmonitor report nothing else).
          if (screenWindow_ == 0) width_ = width, height_ = height;
          RefreshMonitors();
          break;
        }
        for (auto& [root, r] : roots_) {
          // The host took our window with it, or the owner its dialog, as the
          // platform destroys a child with its parent and a window with its
          // owner.
          bool hostGone = r.host != 0 && sdl::IsX11DestroyOf(event, r.host);
          if (hostGone || (r.owner != 0 && sdl::IsX11DestroyOf(event, r.owner))) {
            HWND gone = root;
            if (hostGone) hosts_.erase(r.host);
            DestroyWindow(gone);
            break;
          }
        }
        break;
      default:
        break;
    }
  }

  // A GL window that another window covered lost the pixels under it: once
  // uncovered (an exposure while covered, or the end of the covering) it is
  // drawn again and shown whole. A window never covered is left alone: its
  // mapping exposes it too, and its first frame shows it whole anyway.
  bool FollowCovering(const SDL_Event& event) {
    uint64_t id = 0;
    sdl::Covering covering = sdl::X11CoveringOf(event, &id);
    if (covering == sdl::Covering::kNone) return false;
    if (covering == sdl::Covering::kCovered) {
      covered_.insert(id);
    } else if (covered_.count(id) != 0) {
      if (covering == sdl::Covering::kUnobscured) covered_.erase(id);
      GlWindowUncovered(id);
    }
    return true;
  }

  void HandleWindowEvent(const SDL_WindowEvent& event) {
    HWND root = RootOf(event.windowID);
    switch (event.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (root != nullptr) {
          focusLost_ = false;
          // SDL keeps a grab only on the window with the focus: the grab
          // follows the focus among our windows (the saver, its password
          // dialog).
          if (grabWanted_) sdl::GrabInput(SDL_GetWindowFromID(event.windowID), true);
          InjectFocus(root);
        }
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (root != nullptr) focusLost_ = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        for (auto& [handle, r] : roots_) {
          if (r.window != nullptr && SDL_GetWindowID(r.window) == event.windowID) {
            Present(handle, RECT{0, 0, r.screen.right - r.screen.left, r.screen.bottom - r.screen.top});
          }
        }
        break;
      case SDL_WINDOWEVENT_CLOSE:
        if (root != nullptr) PostMessageA(root, WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
  }

  bool x11_ = false;
  // The root window's changes come to SDL's connection (from the first
  // window on: SDL's connection is reached through a window).
  bool rootWatched_ = false;
  uint64_t screenWindow_ = 0;  // GLIMMER_SCREEN_WINDOW's window, 0 for the display
  bool focusLost_ = false;
  bool grabWanted_ = false;
  int width_ = 1024;
  int height_ = 768;
  Uint32 wakeEvent_ = 0;
  std::map<HWND, Root> roots_;
  std::map<Uint32, HWND> windowRoots_;
  std::map<uint64_t, SDL_Window*> hosts_;
  std::set<uint64_t> covered_;  // GL windows another window covers
  WakeSignal wakeSignal_;
};

}  // namespace

Backend* CreateSdlBackend() {
  auto* backend = new SdlBackend;
  if (backend->Start()) return backend;
  delete backend;
  return nullptr;
}

}  // namespace platform
