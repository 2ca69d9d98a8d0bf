// The monitors on the headless backend, laid out by GLIMMER_MONITORS: the
// order they are listed in (primary first), what each reports, which one a
// point or a window falls on, and that a handle dies with its layout.
#include "platform/monitors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/config.h"
#include "recorder.h"
#include "win32.h"

namespace {

// RECT has no equality operator, so this turns EqualRect's BOOL into a bool for EXPECT_TRUE.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Formats left, top, right and bottom for failure messages; the first monitor of "two side by
// side" prints as {0,0,1920,1080}.
std::string Text(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// One call of the enumeration procedure; the part rectangle is copied by value, so the record does
// not depend on the procedure's pointer after the call returns.
struct Visit {
  HMONITOR monitor;
  HDC dc;
  RECT part;
};

// Collects the visits in call order, which the tests compare index by index with the expected
// layout order.
struct Visits {
  std::vector<Visit> seen;
  size_t stopAfter = SIZE_MAX;  // the procedure answers FALSE on this visit
};

// Each visit is appended first and then counted. With stopAfter 1, the size becomes 1, 1 < 1
// fails, and FALSE ends the enumeration after one monitor. SIZE_MAX is never reached, so the
// default lets every monitor be visited.
BOOL CALLBACK Record(HMONITOR monitor, HDC dc, LPRECT part, LPARAM data) {
  auto* visits = reinterpret_cast<Visits*>(data);
  visits->seen.push_back(Visit{monitor, dc, *part});
  return visits->seen.size() < visits->stopAfter ? TRUE : FALSE;
}

// The local Visits travels through LPARAM as a pointer. That works because EnumDisplayMonitors
// calls Record only before it returns. `result` is optional and receives the call's own answer,
// which differs from the visit count when the procedure stops early.
Visits Enumerate(HDC dc, const RECT* clip, size_t stopAfter = SIZE_MAX, BOOL* result = nullptr) {
  Visits visits;
  visits.stopAfter = stopAfter;
  BOOL answer = EnumDisplayMonitors(dc, clip, Record, reinterpret_cast<LPARAM>(&visits));
  if (result != nullptr) *result = answer;
  return visits;
}

// Lays the headless monitors out as `list` (null: unset) and has the
// window system ask again.
void UseMonitors(const char* list) {
  if (list != nullptr) {
    // The last argument 1 overwrites any layout an earlier case set.
    setenv("GLIMMER_MONITORS", list, 1);
  } else {
    unsetenv("GLIMMER_MONITORS");
  }
  // Changing the variable alone has no effect until the monitors are read again here.
  platform::RefreshMonitors();
}

class Monitors : public ::testing::Test {
 protected:
  // Puts back the default layout, so a later test never inherits this test's monitors.
  void TearDown() override { UseMonitors(nullptr); }
};

// The default layout's single monitor is expected to cover exactly this area from the origin.
RECT WholeScreen() { return RECT{0, 0, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)}; }

struct LayoutCase {
  const char* name;
  const char* list;            // GLIMMER_MONITORS; null for the default
  std::vector<RECT> expected;  // in the order listed, primary first; empty: the whole screen
  POINT off;                   // a point on no monitor (a gap, or outside)
  int nearest;                 // the monitor closest to `off`
  RECT clip;                   // a clip rectangle in screen coordinates
  std::vector<RECT> clipped;   // the parts of the monitors inside it, in order
};

TEST_F(Monitors, LayoutsAsListedWithThePrimaryFirst) {
  // A trailing * marks the primary, which is listed first wherever it stands. In "three",
  // 1920x1080+800+0* becomes {800,0,2720,1080} at index 0. In "two mirrored", the third entry
  // repeats the first at the same place, so both become one monitor, primary and first.
  const std::vector<LayoutCase> cases = {
      {"one, by default", nullptr, {}, {-5, 10}, 0, {-100, -100, 100, 50}, {{0, 0, 100, 50}}},
      {"one, given", "800x600+0+0", {{0, 0, 800, 600}}, {900, 700}, 0, {700, 500, 900, 700}, {{700, 500, 800, 600}}},
      // The second is shorter: below it is a gap inside the bounding box.
      {"two side by side",
       "1920x1080+0+0,1280x1024+1920+0",
       {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
       {2000, 1050},
       1,
       {1800, 100, 2100, 200},
       {{1800, 100, 1920, 200}, {1920, 100, 2100, 200}}},
      {"two stacked",
       "1024x768+0+0,1024x768+0+768",
       {{0, 0, 1024, 768}, {0, 768, 1024, 1536}},
       {500, 1600},
       1,
       {0, 700, 10, 800},
       {{0, 700, 10, 768}, {0, 768, 10, 800}}},
      {"three, the primary not first",
       "800x600+0+0,1920x1080+800+0*,1024x768+2720+0",
       {{800, 0, 2720, 1080}, {0, 0, 800, 600}, {2720, 0, 3744, 768}},
       {3000, 900},
       2,
       {0, 0, 4000, 10},
       {{800, 0, 2720, 10}, {0, 0, 800, 10}, {2720, 0, 3744, 10}}},
      {"one at negative coordinates",
       "1280x1024-1280+0,1920x1080+0+0*",
       {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}},
       {-1300, -20},
       1,
       {-10, 5, 10, 6},
       {{0, 5, 10, 6}, {-10, 5, 0, 6}}},
      // Mirrored displays: one place, one monitor, primary as one of them is.
      {"two mirrored",
       "800x600+0+0,1024x768+800+0,800x600+0+0*",
       {{0, 0, 800, 600}, {800, 0, 1824, 768}},
       {0, 700},
       0,
       {790, 0, 810, 1},
       {{790, 0, 800, 1}, {800, 0, 810, 1}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseMonitors(c.list);
    // An empty expectation stands for the default layout, one monitor as large as the whole
    // screen.
    std::vector<RECT> expected = c.expected.empty() ? std::vector<RECT>{WholeScreen()} : c.expected;
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), static_cast<int>(expected.size()));

    BOOL result = FALSE;
    // A null context and a null clip give each monitor's full screen rectangle and a null dc in
    // every visit.
    Visits all = Enumerate(nullptr, nullptr, SIZE_MAX, &result);
    EXPECT_TRUE(result);
    ASSERT_EQ(all.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("monitor " + std::to_string(i));
      const Visit& v = all.seen[i];
      EXPECT_EQ(v.dc, nullptr);
      EXPECT_TRUE(Same(v.part, expected[i])) << Text(v.part);
      MONITORINFO info{};
      info.cbSize = sizeof info;
      ASSERT_TRUE(GetMonitorInfoA(v.monitor, &info));
      EXPECT_TRUE(Same(info.rcMonitor, expected[i])) << Text(info.rcMonitor);
      EXPECT_TRUE(Same(info.rcWork, expected[i])) << Text(info.rcWork);
      // Only index 0 carries the primary flag, because enumeration puts the primary first.
      EXPECT_EQ(info.dwFlags, i == 0 ? static_cast<DWORD>(MONITORINFOF_PRIMARY) : 0u);
      // Each corner and the middle are on it; just past its right edge is not.
      const RECT& r = expected[i];
      // Right and bottom are exclusive, so the last point on the monitor is (right-1, bottom-1).
      for (POINT inside : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1},
                           POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}}) {
        EXPECT_EQ(MonitorFromPoint(inside, MONITOR_DEFAULTTONULL), v.monitor) << inside.x << "," << inside.y;
      }
      // This point lies on a neighbour or on nothing; either way it is not on this monitor.
      HMONITOR right = MonitorFromPoint(POINT{r.right, r.top}, MONITOR_DEFAULTTONULL);
      EXPECT_NE(right, v.monitor);
    }

    // For "two side by side", {2000,1050} is 80 to the right of the primary but only 26 below the
    // second (bottom 1024), so nearest is index 1.
    EXPECT_EQ(MonitorFromPoint(c.off, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(c.off, MONITOR_DEFAULTTOPRIMARY), all.seen[0].monitor);
    EXPECT_EQ(MonitorFromPoint(c.off, MONITOR_DEFAULTTONEAREST), all.seen[c.nearest].monitor);

    // A clip keeps only the monitors it touches, each part reduced to the overlap. Every case's
    // clip touches every monitor, so clipped indices line up with `all` for the handle check
    // below.
    Visits clipped = Enumerate(nullptr, &c.clip);
    ASSERT_EQ(clipped.seen.size(), c.clipped.size());
    for (size_t i = 0; i < c.clipped.size(); ++i) {
      EXPECT_TRUE(Same(clipped.seen[i].part, c.clipped[i])) << i << ": " << Text(clipped.seen[i].part);
      EXPECT_EQ(clipped.seen[i].monitor, all.seen[i].monitor);
    }
  }
}

// On the first visit, 1 < 1 is false, so Record answers FALSE, one visit is made, and
// EnumDisplayMonitors itself returns FALSE.
TEST_F(Monitors, EnumerationStopsWhenTheProcedureSaysSoAndSkipsWhatTheClipMisses) {
  UseMonitors("1920x1080+0+0,1280x1024+1920+0");
  BOOL result = TRUE;
  EXPECT_EQ(Enumerate(nullptr, nullptr, 1, &result).seen.size(), 1u);
  EXPECT_FALSE(result);
  // A clip in the gap below the shorter monitor, and an empty one.
  for (RECT clip : {RECT{1950, 1030, 2000, 1060}, RECT{10, 10, 10, 20}}) {
    SCOPED_TRACE(Text(clip));
    result = FALSE;
    EXPECT_TRUE(Enumerate(nullptr, &clip, SIZE_MAX, &result).seen.empty());
    EXPECT_TRUE(result);
  }
  // Without a procedure the call fails rather than enumerating.
  EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
}

TEST_F(Monitors, ThroughAWindowsDeviceContextInItsCoordinates) {
  UseMonitors("1920x1080+0+0,1280x1024+1920+0");
  // The window spans screen x 1800 to 2100, across the boundary at 1920. In its context the origin
  // is 0,0, so the split falls at 1920-1800 = 120.
  HWND window = usertest::MakeWindow(1800, 100, 300, 200);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  Visits seen = Enumerate(dc, nullptr);
  ASSERT_EQ(seen.seen.size(), 2u);
  EXPECT_EQ(seen.seen[0].dc, dc);
  EXPECT_TRUE(Same(seen.seen[0].part, RECT{0, 0, 120, 200})) << Text(seen.seen[0].part);
  EXPECT_TRUE(Same(seen.seen[1].part, RECT{120, 0, 300, 200})) << Text(seen.seen[1].part);
  // A clip in the context's coordinates, on the second monitor only.
  RECT clip{200, 10, 250, 20};
  seen = Enumerate(dc, &clip);
  ASSERT_EQ(seen.seen.size(), 1u);
  EXPECT_TRUE(Same(seen.seen[0].part, clip)) << Text(seen.seen[0].part);
  // The context is released before its window is destroyed.
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

TEST_F(Monitors, AWindowIsOnTheMonitorWithMostOfIt) {
  UseMonitors("1920x1080+0+0,1280x1024+1920+0");
  // Each monitor is found through its top-left corner: 0,0 and 1920,0.
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
  HMONITOR second = MonitorFromPoint(POINT{1920, 0}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(primary, nullptr);
  ASSERT_NE(second, nullptr);
  struct WindowCase {
    const char* name;
    RECT at;
    HMONITOR toNull, toPrimary, toNearest;
  };
  // The window's area decides. 1800–2100 puts 120 px on the primary and 180 on the second;
  // 1700–1950 puts 220 on the primary and 30 on the second. The gap window is 16 below the second
  // but 80 right of the primary, so nearest is the second. The far-off window is closest to the
  // primary's corner at 0,0.
  const std::vector<WindowCase> cases = {
      {"mostly on the second", {1800, 100, 2100, 300}, second, second, second},
      {"mostly on the primary", {1700, 100, 1950, 300}, primary, primary, primary},
      {"in the gap below the second", {2000, 1040, 2100, 1070}, nullptr, primary, second},
      {"far off", {-500, -500, -400, -400}, nullptr, primary, primary},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = usertest::MakeWindow(c.at.left, c.at.top, c.at.right - c.at.left, c.at.bottom - c.at.top);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), c.toNull);
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), c.toPrimary);
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), c.toNearest);
    DestroyWindow(window);
  }
  // A destroyed handle is on no monitor, but the primary default still answers.
  HWND gone = usertest::MakeWindow(1800, 100, 300, 200);
  DestroyWindow(gone);
  EXPECT_EQ(MonitorFromWindow(gone, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromWindow(gone, MONITOR_DEFAULTTOPRIMARY), primary);
}

TEST_F(Monitors, AHandleLivesAsLongAsItsLayout) {
  UseMonitors("1280x1024+0+0,1280x1024+1280+0");
  // x 1300 lies in the second monitor, which covers 1280 to 2560.
  HMONITOR second = MonitorFromPoint(POINT{1300, 0}, MONITOR_DEFAULTTONULL);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(second, &info));
  // Asking again with nothing changed keeps the handles.
  platform::RefreshMonitors();
  EXPECT_TRUE(GetMonitorInfoA(second, &info));
  EXPECT_EQ(MonitorFromPoint(POINT{1300, 0}, MONITOR_DEFAULTTONULL), second);
  // A new layout, and then the old one again: the old handle is refused
  // either way, and no call is confused by it.
  UseMonitors("1280x1024+0+0");
  EXPECT_FALSE(GetMonitorInfoA(second, &info));
  UseMonitors("1280x1024+0+0,1280x1024+1280+0");
  EXPECT_FALSE(GetMonitorInfoA(second, &info));
  // The layout matches the one `second` came from, yet a fresh handle is issued.
  HMONITOR again = MonitorFromPoint(POINT{1300, 0}, MONITOR_DEFAULTTONULL);
  EXPECT_NE(again, second);
  EXPECT_TRUE(GetMonitorInfoA(again, &info));

  // Handles of no monitor, and a record of the wrong size.
  HWND window = usertest::MakeWindow(0, 0, 10, 10);
  // Null, a window's handle and a plain integer: GetMonitorInfoA rejects each of them.
  for (HMONITOR bad : {static_cast<HMONITOR>(nullptr), reinterpret_cast<HMONITOR>(window),
                       reinterpret_cast<HMONITOR>(uintptr_t{0x12345})}) {
    EXPECT_FALSE(GetMonitorInfoA(bad, &info));
  }
  DestroyWindow(window);
  // cbSize must equal sizeof MONITORINFO; four bytes more is refused, and so is a null record.
  info.cbSize = sizeof info + 4;
  EXPECT_FALSE(GetMonitorInfoA(again, &info));
  EXPECT_FALSE(GetMonitorInfoA(again, nullptr));
}

TEST_F(Monitors, AMalformedListLeavesOneMonitorShowingTheScreen) {
  // The trailing comma fails strict parsing (see ParsesStrictly), and the layout falls back to one
  // monitor covering the virtual screen.
  UseMonitors("1280x1024+0+0,");
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), &info));
  EXPECT_TRUE(Same(info.rcMonitor, WholeScreen())) << Text(info.rcMonitor);
}

// A rejected list yields false, a reason, and an untouched empty vector. An accepted list keeps
// the given order and marks one primary: the starred entry, or else index 0. For
// "1280x1024-1280-24", the origin is (-1280,-24), so the rect is {-1280,-24,0,1000}.
TEST(MonitorList, ParsesStrictly) {
  struct ParseCase {
    const char* text;
    bool accepted;
    std::vector<RECT> rects;  // when accepted, in the order given
    int primary;
  };
  const std::vector<ParseCase> cases = {
      {"1280x1024+0+0", true, {{0, 0, 1280, 1024}}, 0},
      {"1280x1024+0+0,800x600+1280+100", true, {{0, 0, 1280, 1024}, {1280, 100, 2080, 700}}, 0},
      {"1280x1024-1280-24,800x600+0+0*", true, {{-1280, -24, 0, 1000}, {0, 0, 800, 600}}, 1},
      {"", false, {}, 0},
      {"1280x1024", false, {}, 0},
      {"1280x1024+0", false, {}, 0},
      {"1280x1024+0+0,", false, {}, 0},
      {",1280x1024+0+0", false, {}, 0},
      {"1280x1024+0+0 ", false, {}, 0},
      {" 1280x1024+0+0", false, {}, 0},
      {"1280X1024+0+0", false, {}, 0},
      {"0x1024+0+0", false, {}, 0},
      {"16385x10+0+0", false, {}, 0},
      {"1280x1024++5+0", false, {}, 0},
      {"1280x1024+-5+0", false, {}, 0},
      {"1280x1024+40000+0", false, {}, 0},
      {"99999999999x1+0+0", false, {}, 0},
      {"1280x1024+0+0**", false, {}, 0},
      {"1280x1024+0+0*,800x600+0+0*", false, {}, 0},
      {"-1280x1024+0+0", false, {}, 0},
      {"1280x1024+0+0;800x600+0+0", false, {}, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::vector<platform::MonitorArea> monitors;
    std::string why;
    // ASSERT stops the case before the loop indexes a list that was wrongly rejected.
    ASSERT_EQ(platform::ParseMonitorList(c.text, &monitors, &why), c.accepted);
    if (!c.accepted) {
      EXPECT_FALSE(why.empty());
      EXPECT_TRUE(monitors.empty());
      continue;
    }
    ASSERT_EQ(monitors.size(), c.rects.size());
    for (size_t i = 0; i < monitors.size(); ++i) {
      EXPECT_TRUE(Same(monitors[i].screen, c.rects[i])) << Text(monitors[i].screen);
      EXPECT_EQ(monitors[i].primary, static_cast<int>(i) == c.primary);
    }
  }
}

}  // namespace
