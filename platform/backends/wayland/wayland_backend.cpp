// The wayland backend: windows of a Wayland compositor through
// wayland-client and xdg-shell, with no toolkit between.
//
// Each shown store root is an xdg_toplevel, or several (panes): a root that
// covers whole outputs (the saver's, over every monitor) has one pane for
// each output it covers, full screen on that output and showing the part of
// the store that lies there. Dialogs are ordinary windows, placed by the
// compositor (a Wayland client cannot place its windows): the screen
// position the window system gave is kept only to turn pointer positions on
// a surface into screen positions.
//
// Presenting copies the changed rows of the store into one of each pane's
// two shm buffers, the one the compositor is not reading; each buffer keeps
// the rows it missed while the other was shown. When both are held, the
// present waits for the first release.
//
// What Wayland has no place for: drawing into another program's window (a
// preview host, xscreensaver's window), finding or raising another
// program's window, and the pointer's place outside our surfaces.
// QueryCursorPos therefore answers false and the window system keeps the
// position the pointer was last seen at; until it is first seen,
// GetCursorPos answers FALSE.
//
// Waiting: poll on the display's descriptor and an eventfd that Wake
// writes, between wl_display_prepare_read and read_events, so that events
// another reader queued are never slept on.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/config.h"
#include "platform/testing.h"
#include "platform/text_codec.h"
#include "platform/window_canvas.h"
#include "wayland_parts.h"
#include "win32.h"

namespace platform {
namespace wayland {

Pane* PaneOfSurface(wl_surface* surface) {
  return surface == nullptr ? nullptr : static_cast<Pane*>(wl_surface_get_user_data(surface));
}

namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{} : r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

class WaylandBackend;
// The process's one backend, for the listeners of its surfaces and buffers.
WaylandBackend* theBackend = nullptr;

class WaylandBackend : public Backend {
 public:
  ~WaylandBackend() override {
    if (wakeFd_ >= 0) close(wakeFd_);
    if (display_ != nullptr) wl_display_disconnect(display_);
  }

  bool Start() {
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
      std::fprintf(stderr, "%s: no Wayland compositor to connect to\n", program_invocation_short_name);
      return false;
    }
    static const wl_registry_listener kRegistry = {Global, GlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // The globals, then what the bound ones tell at once (outputs, seat).
    wl_display_roundtrip(display_);
    wl_display_roundtrip(display_);
    if (compositor_ == nullptr || shm_ == nullptr || shell_ == nullptr) {
      std::fprintf(stderr, "%s: the Wayland compositor offers no xdg-shell windows\n", program_invocation_short_name);
      return false;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    seat_.UseCursorFrom(compositor_, shm_);
    // The pointer's place is told only once it enters one of our surfaces.
    InjectPointerUnseen();
    outputs_.Started();
    theBackend = this;
    return wakeFd_ >= 0;
  }

  const char* Name() const override { return "wayland"; }

  // The display: from the origin to the far corner of every output.
  void ScreenSize(int* width, int* height) override {
    std::vector<MonitorArea> areas = outputs_.Areas();
    *width = areas.empty() ? 1024 : 0;
    *height = areas.empty() ? 768 : 0;
    for (const MonitorArea& area : areas) {
      *width = std::max<int>(*width, area.screen.right);
      *height = std::max<int>(*height, area.screen.bottom);
    }
  }

  std::vector<MonitorArea> Monitors() override {
    std::vector<MonitorArea> areas = outputs_.Areas();
    return areas.empty() ? Backend::Monitors() : areas;
  }

  void ShowRoot(HWND root, const RECT& screen, uint64_t host, uint64_t, bool) override {
    // A store placed in another program's window has nowhere to go.
    if (host != 0) return;
    std::unique_ptr<RootSurface>& r = roots_[root];
    if (r == nullptr) {
      r = std::make_unique<RootSurface>();
      r->root = root;
    }
    r->screen = screen;
    // The panes wanted: one full screen on each output the root covers, else
    // one ordinary window showing the whole store.
    std::vector<std::pair<RECT, wl_output*>> wanted;
    for (const CoveredOutput& o : outputs_.Covered(screen)) {
      wanted.emplace_back(RECT{o.screen.left - screen.left, o.screen.top - screen.top, o.screen.right - screen.left,
                               o.screen.bottom - screen.top},
                          o.output);
    }
    if (wanted.empty()) wanted.emplace_back(RECT{0, 0, Width(screen), Height(screen)}, nullptr);
    bool same = wanted.size() == r->panes.size();
    for (size_t i = 0; same && i < wanted.size(); ++i) same = wanted[i].second == r->panes[i]->fullscreenOn;
    if (!same) {
      DestroyPanes(*r);
      for (const auto& [area, output] : wanted) r->panes.push_back(MakePane(*r, area, output));
    }
    // An ordinary window keeps its surface when it is moved or resized.
    for (size_t i = 0; i < wanted.size(); ++i) {
      Pane& pane = *r->panes[i];
      if (!SameRect(pane.area, wanted[i].first)) {
        for (ShmBuffer& buffer : pane.buffers) DestroyShmBuffer(&buffer);
      }
      pane.area = wanted[i].first;
    }
    wl_display_flush(display_);
  }

  void HideRoot(HWND root) override {
    auto it = roots_.find(root);
    if (it == roots_.end()) return;
    DestroyPanes(*it->second);
    roots_.erase(it);
    wl_display_flush(display_);
  }

  void Present(HWND root, const RECT& changed) override {
    auto it = roots_.find(root);
    if (it == roots_.end()) return;
    for (auto& pane : it->second->panes) {
      RECT part = Intersection(changed, pane->area);
      if (IsEmpty(part)) continue;
      OffsetRect(&part, -pane->area.left, -pane->area.top);
      for (ShmBuffer& buffer : pane->buffers) buffer.missed = Union(buffer.missed, part);
      Show(*pane);
    }
  }

  // A client cannot raise itself or take the focus: the compositor gives
  // a new window the focus by itself.
  void Raise(HWND) override {}

  void SetCursorShown(bool shown) override {
    seat_.SetCursorShown(shown);
    wl_display_flush(display_);
  }

  bool QueryCursorPos(POINT*) override { return false; }

  bool NativeWindowRect(uint64_t id, RECT*) override {
    if (!toldNoForeignWindows_) {
      std::fprintf(stderr, "%s: window %llu: on Wayland no program reaches another program's windows\n",
                   program_invocation_short_name, static_cast<unsigned long long>(id));
      toldNoForeignWindows_ = true;
    }
    return false;
  }

  uint64_t FindNativeWindow(const char*, const char*) override { return 0; }
  bool RaiseNative(uint64_t) override { return false; }

  void PumpEvents() override {
    while (wl_display_prepare_read(display_) != 0) Dispatch();
    wl_display_flush(display_);
    pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      if (wl_display_read_events(display_) != 0) Lost();
    } else {
      wl_display_cancel_read(display_);
    }
    Dispatch();
    seat_.FinishDispatch();
  }

  void WaitEvents(int64_t timeoutMs) override {
    // Events already queued are PumpEvents' to deliver: no wait.
    if (wl_display_prepare_read(display_) != 0) return;
    wl_display_flush(display_);
    pollfd ready[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // A held key's next repeat ends the wait too.
    int64_t repeat = seat_.MsUntilRepeat();
    if (repeat >= 0 && (timeoutMs < 0 || repeat < timeoutMs)) timeoutMs = repeat;
    int limit = timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, INT_MAX));
    int count = poll(ready, 2, limit);
    if (count > 0 && (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if (wl_display_read_events(display_) != 0) Lost();
    } else {
      wl_display_cancel_read(display_);
    }
    uint64_t wakes = 0;
    if (read(wakeFd_, &wakes, sizeof wakes) < 0) {
      // Nothing was written: the wait ended otherwise.
    }
  }

  void Wake() override {
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
      // The counter is full: a wake-up is pending already.
    }
  }

 private:
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandBackend*>(data);
    // Each bound at the version whose events our listeners know.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
      self->compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
      static const xdg_wm_base_listener kShell = {Ping};
      self->shell_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
      xdg_wm_base_add_listener(self->shell_, &kShell, self);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 4 && !self->seatBound_) {
      self->seat_.Bind(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 4)));
      self->seatBound_ = true;
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
      self->outputs_.Add(static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)), name);
    }
  }

  static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<WaylandBackend*>(data)->outputs_.Remove(name);
  }

  static void Ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }

  static void SurfaceConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    auto* pane = static_cast<Pane*>(data);
    xdg_surface_ack_configure(shellSurface, serial);
    if (pane->configured) return;
    pane->configured = true;
    theBackend->Show(*pane);
  }

  // The compositor's size is only a suggestion: the store keeps the size
  // the window system gave it.
  static void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}

  static void ToplevelClose(void* data, xdg_toplevel*) {
    PostMessageA(static_cast<Pane*>(data)->owner->root, WM_CLOSE, 0, 0);
  }

  static void Released(void* data, wl_buffer* released) {
    auto* pane = static_cast<Pane*>(data);
    for (ShmBuffer& buffer : pane->buffers) {
      if (buffer.buffer == released) buffer.busy = false;
    }
    if (pane->owed) {
      pane->owed = false;
      theBackend->Show(*pane);
    }
  }

  std::unique_ptr<Pane> MakePane(RootSurface& r, const RECT& area, wl_output* fullscreenOn) {
    static const xdg_surface_listener kSurface = {SurfaceConfigure};
    // xdg_wm_base is bound at version 1: the toplevel's later events never come.
    static const xdg_toplevel_listener kToplevel = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};
    auto pane = std::make_unique<Pane>();
    pane->owner = &r;
    pane->area = area;
    pane->fullscreenOn = fullscreenOn;
    pane->surface = wl_compositor_create_surface(compositor_);
    wl_surface_set_user_data(pane->surface, pane.get());
    pane->shellSurface = xdg_wm_base_get_xdg_surface(shell_, pane->surface);
    xdg_surface_add_listener(pane->shellSurface, &kSurface, pane.get());
    pane->toplevel = xdg_surface_get_toplevel(pane->shellSurface);
    xdg_toplevel_add_listener(pane->toplevel, &kToplevel, pane.get());
    char title[256] = "";
    GetWindowTextA(r.root, title, sizeof title);
    xdg_toplevel_set_title(pane->toplevel, TextToUtf8(title).c_str());
    xdg_toplevel_set_app_id(pane->toplevel, program_invocation_short_name);
    if (fullscreenOn != nullptr) xdg_toplevel_set_fullscreen(pane->toplevel, fullscreenOn);
    // The first commit, with no buffer, asks for the first configure.
    wl_surface_commit(pane->surface);
    return pane;
  }

  void DestroyPanes(RootSurface& r) {
    for (auto& pane : r.panes) {
      seat_.Forget(pane->surface);
      for (ShmBuffer& buffer : pane->buffers) DestroyShmBuffer(&buffer);
      xdg_toplevel_destroy(pane->toplevel);
      xdg_surface_destroy(pane->shellSurface);
      wl_surface_destroy(pane->surface);
    }
    r.panes.clear();
  }

  // Fills the buffer the compositor is not reading with the rows it missed
  // and shows it.
  void Show(Pane& pane) {
    WindowCanvas canvas;
    if (!pane.configured || !GetWindowCanvas(pane.owner->root, &canvas)) return;
    const Surface& store = *canvas.surface;
    RECT area = Intersection(pane.area, RECT{0, 0, store.width, store.height});
    if (IsEmpty(area)) return;
    ShmBuffer* spare = nullptr;
    for (ShmBuffer& buffer : pane.buffers) {
      if (buffer.buffer != nullptr && (buffer.width != Width(area) || buffer.height != Height(area)) && !buffer.busy)
        DestroyShmBuffer(&buffer);
      if (buffer.buffer == nullptr && !MakeShmBuffer(shm_, Width(area), Height(area), &buffer, Released, &pane)) return;
      if (!buffer.busy && spare == nullptr && buffer.width == Width(area) && buffer.height == Height(area))
        spare = &buffer;
    }
    if (spare == nullptr) {
      pane.owed = true;
      return;
    }
    RECT rows = Intersection(spare->missed, RECT{0, 0, spare->width, spare->height});
    spare->missed = RECT{};
    if (IsEmpty(rows)) return;
    for (LONG y = rows.top; y < rows.bottom; ++y) {
      const uint32_t* from = store.pixels + static_cast<size_t>(y + area.top) * store.stride + (rows.left + area.left);
      std::memcpy(spare->pixels + static_cast<size_t>(y) * spare->width + rows.left, from,
                  static_cast<size_t>(Width(rows)) * 4);
    }
    wl_surface_attach(pane.surface, spare->buffer, 0, 0);
    wl_surface_damage_buffer(pane.surface, rows.left, rows.top, Width(rows), Height(rows));
    wl_surface_commit(pane.surface);
    spare->busy = true;
    wl_display_flush(display_);
  }

  void Dispatch() {
    if (wl_display_dispatch_pending(display_) < 0) Lost();
  }

  // The compositor went away (it ended, or refused a request): nothing we
  // show can be seen any more, so the program ends.
  [[noreturn]] void Lost() {
    std::fprintf(stderr, "%s: the connection to the Wayland compositor was lost (%s)\n", program_invocation_short_name,
                 std::strerror(wl_display_get_error(display_)));
    ExitProcess(1);
  }

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* shell_ = nullptr;
  bool seatBound_ = false;
  Seat seat_;
  Outputs outputs_;
  int wakeFd_ = -1;
  bool toldNoForeignWindows_ = false;
  std::map<HWND, std::unique_ptr<RootSurface>> roots_;
};

}  // namespace
}  // namespace wayland

Backend* CreateWaylandBackend() {
  // xscreensaver's --root, or a screen-saver manager's window, is a window
  // of another program: Wayland has none to draw in.
  std::string screenWindow = EnvOr("GLIMMER_SCREEN_WINDOW", "");
  if (!screenWindow.empty()) {
    std::fprintf(stderr,
                 "%s: on Wayland a program cannot draw in another program's window (%s); --root and "
                 "--window-id need an X11 display\n",
                 program_invocation_short_name, screenWindow.c_str());
    ExitProcess(1);
  }
  auto* backend = new wayland::WaylandBackend;
  if (backend->Start()) return backend;
  delete backend;
  return nullptr;
}

}  // namespace platform
