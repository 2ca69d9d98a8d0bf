// The monitors of the X screen, as RandR 1.5 tells them: the monitors the
// server keeps (one per output, or those a user defined with xrandr
// --setmonitor), with the one marked primary. Asked over a connection of
// its own, opened for the question: monitors are asked for rarely (at the
// first use and when the display reports a change).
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

}  // namespace platform::sdl
