// The monitors of the X screen, as RandR 1.5 tells them: the monitors the
// server keeps (one per output, or those a user defined with xrandr
// --setmonitor), with the one marked primary. Asked over a connection of
// its own, opened for the question: monitors are asked for rarely (at the
// first use and when the display reports a change). The change itself comes
// to SDL's connection as a ConfigureNotify of the root window, which the
// server sends when the screen or its RandR monitors change.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "sdl_parts.h"

namespace platform::sdl {

bool X11Monitors(std::vector<MonitorArea>* monitors) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  bool hasMonitors = XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
                     (major > 1 || (major == 1 && minor >= 5));
  int count = 0;
  XRRMonitorInfo* found = hasMonitors ? XRRGetMonitors(display, DefaultRootWindow(display), True, &count) : nullptr;
  monitors->clear();
  for (int i = 0; found != nullptr && i < count; ++i) {
    const XRRMonitorInfo& m = found[i];
    monitors->push_back(MonitorArea{RECT{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
  }
  if (found != nullptr) XRRFreeMonitors(found);
  XCloseDisplay(display);
  return !monitors->empty();
}

bool X11WatchRoot(SDL_Window* anyWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(anyWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  Window root = DefaultRootWindow(display);
  // Added to what SDL asked for on the root over the same connection.
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, root, &attributes)) return false;
  XSelectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
  XFlush(display);
  return true;
}

bool IsX11RootChange(const SDL_Event& event, int* width, int* height) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != ConfigureNotify || x.xconfigure.window != DefaultRootWindow(x.xconfigure.display)) return false;
  *width = x.xconfigure.width;
  *height = x.xconfigure.height;
  return true;
}

}  // namespace platform::sdl
