// Two jobs for the monitor test under Xvfb (run_monitors.sh):
//   monitor_probe define WxH+X+Y[*] ...   defines RandR monitors on the X
//       screen (as xrandr --setmonitor does), the first holding the screen's
//       output so that the server's own monitor for it gives way; '*' marks
//       the primary one
//   monitor_probe delete COUNT            deletes the first COUNT monitors
//       define made (as xrandr --delmonitor does); the server's own monitor
//       for the output comes back
//   monitor_probe list                    prints what the layer sees:
//       "monitors N" (SM_CMONITORS), then "monitor L T R B [primary]" for
//       each monitor in EnumDisplayMonitors' order
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32.h"

namespace {

int Define(int count, char** items) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (resources == nullptr || resources->noutput < 1) return 1;
  for (int i = 0; i < count; ++i) {
    int width = 0, height = 0, x = 0, y = 0;
    char mark = 0;
    int read = std::sscanf(items[i], "%dx%d+%d+%d%c", &width, &height, &x, &y, &mark);
    if (read < 4 || (read == 5 && mark != '*')) {
      std::fprintf(stderr, "monitor_probe: %s is not WxH+X+Y[*]\n", items[i]);
      return 1;
    }
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
    std::string name = "probe" + std::to_string(i);
    monitor->name = XInternAtom(display, name.c_str(), False);
    monitor->primary = read == 5;
    monitor->automatic = False;
    monitor->x = x, monitor->y = y, monitor->width = width, monitor->height = height;
    // Millimetres, for a server that wants a size: about 96 dots an inch.
    monitor->mwidth = width * 254 / 960, monitor->mheight = height * 254 / 960;
    if (i == 0) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
  }
  XRRFreeScreenResources(resources);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

int Delete(int count) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  for (int i = 0; i < count; ++i) {
    std::string name = "probe" + std::to_string(i);
    Atom atom = XInternAtom(display, name.c_str(), True);
    if (atom != None) XRRDeleteMonitor(display, DefaultRootWindow(display), atom);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

BOOL CALLBACK Print(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return FALSE;
  const RECT& r = info.rcMonitor;
  std::printf("monitor %d %d %d %d%s\n", static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
              static_cast<int>(r.bottom), (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? " primary" : "");
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "define") == 0) return Define(argc - 2, argv + 2);
  if (argc == 3 && std::strcmp(argv[1], "delete") == 0) return Delete(std::atoi(argv[2]));
  if (argc != 2 || std::strcmp(argv[1], "list") != 0) {
    std::fprintf(stderr, "usage: monitor_probe define WxH+X+Y[*] ... | delete COUNT | list\n");
    return 2;
  }
  std::printf("monitors %d\n", GetSystemMetrics(SM_CMONITORS));
  return EnumDisplayMonitors(nullptr, nullptr, Print, 0) ? 0 : 1;
}
