// The monitors: what the backend reports, with a handle each. The list is
// asked for on first use and again at RefreshMonitors; a handle lives as long
// as the layout it came with, and once the layout changes the old handles
// are gone from the table, so a call given one fails.
//
// Order: the primary monitor first, then the others in the display's order.
// A point or window on no monitor goes by the caller's flag; "nearest" is
// the monitor closest to it, the first in that order on a tie.
#include "platform/monitors.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/config.h"
#include "platform/device_context.h"
#include "platform/handle_table.h"
#include "platform/testing.h"
#include "win32.h"
#include "window_system.h"

namespace platform {
namespace {

struct Known {
  HMONITOR handle;
  MonitorArea area;
};

struct Monitors {
  std::mutex lock;
  bool asked = false;
  std::vector<Known> layout;  // primary first
  HandleTable<MonitorArea> handles{HandleKind::kMonitor};
};

Monitors& TheMonitors() {
  static Monitors* monitors = new Monitors;
  return *monitors;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// What the backend said, made sound: no empty rectangles, one monitor for
// each place (mirrored displays show the same pixels; the primary flag goes
// to the one kept), at least one monitor, exactly one primary, and the
// primary first.
std::vector<MonitorArea> Sound(const std::vector<MonitorArea>& given, Backend& backend) {
  std::vector<MonitorArea> reported;
  for (const MonitorArea& m : given) {
    if (IsEmpty(m.screen)) continue;
    auto same = std::find_if(reported.begin(), reported.end(),
                             [&](const MonitorArea& kept) { return EqualRect(&kept.screen, &m.screen); });
    if (same == reported.end()) {
      reported.push_back(m);
    } else {
      same->primary = same->primary || m.primary;
    }
  }
  if (reported.empty()) reported = backend.Backend::Monitors();
  auto primary = std::find_if(reported.begin(), reported.end(), [](const MonitorArea& m) { return m.primary; });
  if (primary == reported.end()) primary = reported.begin();
  for (MonitorArea& m : reported) m.primary = false;
  primary->primary = true;
  std::stable_partition(reported.begin(), reported.end(), [](const MonitorArea& m) { return m.primary; });
  return reported;
}

bool SameLayout(const std::vector<Known>& known, const std::vector<MonitorArea>& areas) {
  return known.size() == areas.size() &&
         std::equal(known.begin(), known.end(), areas.begin(), [](const Known& k, const MonitorArea& a) {
           return EqualRect(&k.area.screen, &a.screen) && k.area.primary == a.primary;
         });
}

// Replaces the known layout when it differs; the caller holds the lock.
// True when it did.
bool Ask(Monitors& monitors) {
  Backend& backend = CurrentBackend();
  std::vector<MonitorArea> areas = Sound(backend.Monitors(), backend);
  monitors.asked = true;
  if (SameLayout(monitors.layout, areas)) return false;
  for (const Known& k : monitors.layout) monitors.handles.Remove(HandleValue(k.handle));
  monitors.layout.clear();
  for (const MonitorArea& area : areas) {
    HMONITOR handle = reinterpret_cast<HMONITOR>(monitors.handles.Add(area));
    monitors.layout.push_back(Known{handle, area});
  }
  return true;
}

// As the system does when the display changes: WM_DISPLAYCHANGE posted to
// every top-level window of ours, with the bits a pixel and the primary
// screen's size.
void TellDisplayChanged() {
  LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HDC screen = GetDC(nullptr);
  WPARAM bits = static_cast<WPARAM>(GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(nullptr, screen);
  for (HWND handle : AllWindows()) {
    const Window* window = FindWindowRecord(handle);
    if (window == nullptr || window->parent != nullptr || window->foreign || handle == DesktopHandle()) continue;
    PostMessageA(handle, WM_DISPLAYCHANGE, bits, size);
  }
}

// The known layout, asking the backend the first time.
std::vector<Known> Layout() {
  Monitors& monitors = TheMonitors();
  std::lock_guard<std::mutex> hold(monitors.lock);
  if (!monitors.asked) Ask(monitors);
  return monitors.layout;
}

// How far `r` lies from the half-open rectangle `m`, squared (0 when they meet).
int64_t DistanceSquared(const RECT& m, const RECT& r) {
  int64_t dx = std::max<int64_t>({0, int64_t{m.left} - (r.right - 1), int64_t{r.left} - (m.right - 1)});
  int64_t dy = std::max<int64_t>({0, int64_t{m.top} - (r.bottom - 1), int64_t{r.top} - (m.bottom - 1)});
  return dx * dx + dy * dy;
}

// The monitor sharing the most area with `r`; else by `flags`.
HMONITOR FromRect(const RECT& r, DWORD flags) {
  std::vector<Known> layout = Layout();
  HMONITOR best = nullptr;
  int64_t bestArea = 0;
  for (const Known& k : layout) {
    RECT shared;
    if (!IntersectRect(&shared, &k.area.screen, &r)) continue;
    int64_t area = int64_t{shared.right - shared.left} * (shared.bottom - shared.top);
    if (area > bestArea) best = k.handle, bestArea = area;
  }
  if (best != nullptr || layout.empty()) return best;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return layout.front().handle;
  if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  int64_t nearest = INT64_MAX;
  for (const Known& k : layout) {
    int64_t distance = DistanceSquared(k.area.screen, r);
    if (distance < nearest) best = k.handle, nearest = distance;
  }
  return best;
}

// Where a device context's coordinates start on the screen, and the part of
// the screen it shows (DC coordinates); false for a context off the screen.
bool DcOnScreen(HDC dc, POINT* origin, RECT* shown) {
  gdi::DcHold held = gdi::FindDc(dc);
  if (held == nullptr || held->kind == gdi::DcKind::kMemory) return false;
  *origin = POINT{0, 0};
  if (held->kind == gdi::DcKind::kWindow && !ClientToScreen(held->window, origin)) return false;
  return GetClipBox(dc, shown) != ERROR;
}

}  // namespace

void RefreshMonitors() {
  Monitors& monitors = TheMonitors();
  bool changed = false;
  {
    std::lock_guard<std::mutex> hold(monitors.lock);
    // The first question is no change: nothing was known before it.
    bool known = monitors.asked;
    changed = Ask(monitors) && known;
  }
  if (changed) TellDisplayChanged();
}

void SetHeadlessMonitors(const char* list) {
  OverrideConfiguredMonitors(list);
  RefreshMonitors();
}

int MonitorCount() { return static_cast<int>(Layout().size()); }

}  // namespace platform

using namespace platform;

BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (proc == nullptr) return FALSE;
  // Without a context, `clip` is in screen coordinates; with one, both the
  // clip and the rectangles handed to `proc` are in the context's.
  POINT origin{0, 0};
  RECT limit{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  if (dc != nullptr && !DcOnScreen(dc, &origin, &limit)) return FALSE;
  if (clip != nullptr && !IntersectRect(&limit, &limit, clip)) return TRUE;
  OffsetRect(&limit, origin.x, origin.y);
  for (const Known& k : Layout()) {
    RECT part;
    if (!IntersectRect(&part, &k.area.screen, &limit)) continue;
    OffsetRect(&part, -origin.x, -origin.y);
    if (!proc(k.handle, dc, &part, data)) return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  if (info == nullptr || info->cbSize != sizeof(MONITORINFO)) return FALSE;
  MonitorArea area{};
  bool found = TheMonitors().handles.With(HandleValue(monitor), [&](const MonitorArea& a) { area = a; });
  if (!found) return FALSE;
  info->rcMonitor = area.screen;
  info->rcWork = area.screen;  // no panels or docks are known to keep out of
  info->dwFlags = area.primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  return FromRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  RECT r{};
  // No such window: no monitor, or the primary one for either default.
  if (!GetWindowRect(window, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : Layout().front().handle;
  // A window with no area is where its corner is.
  if (IsEmpty(r)) r = RECT{r.left, r.top, r.left + 1, r.top + 1};
  return FromRect(r, flags);
}
