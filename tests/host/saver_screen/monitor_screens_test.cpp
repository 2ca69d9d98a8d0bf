// A saver screen for each monitor: its scene over the monitor, its banner
// along the monitor's bottom edge, all following the focus together and the
// monitors as they come, go, move and change size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/clock.h"
#include "platform/live_objects.h"
#include "platform/testing.h"
#include "screen_run.h"

namespace {

using namespace saver_test;

// Each test case runs in a process of its own; the monitors go back to the
// environment's at the end all the same.
class MonitorScreens : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetHeadlessMonitors(nullptr); }
};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Monitor rectangles, the primary first, less the banner line of `line`
// pixels: where the scenes stand.
void ExpectScenesOver(const std::vector<RECT>& monitors, int line) {
  ASSERT_EQ(ScreenCount(), monitors.size());
  for (size_t i = 0; i < monitors.size(); ++i) {
    SCOPED_TRACE("screen " + std::to_string(i));
    RECT expected = monitors[i];
    expected.bottom -= line;
    EXPECT_EQ(Text(Screen(i).screenRect), Text(expected));
    ASSERT_TRUE(IsWindow(Screen(i).sceneWindow));
    EXPECT_TRUE(IsChild(saverHost.saverWindow, Screen(i).sceneWindow));
    RECT place{};
    GetWindowRect(Screen(i).sceneWindow, &place);
    EXPECT_EQ(Text(place), Text(expected));
  }
}

// The leftmost lit column in rows [top, bottom) and columns [left, right);
// -1 for none.
int LeftmostLitIn(int left, int top, int right, int bottom) {
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y)
      if (Lit(Pixel(x, y))) return x - left;
  return -1;
}

// Two monitors side by side, the right one primary: two scenes, each the
// same picture centred on its own monitor (not one scene centred on the
// seam), and a banner in each strip coming in from its own right edge.
TEST_F(MonitorScreens, EachMonitorShowsItsOwnSceneAndBanner) {
  ScreenRun run(640, 240);
  platform::SetHeadlessMonitors("320x240+0+0,320x240+320+0*");
  run.WritePackage(PanelPackage("Glimmer"));
  int line = MeasureText("x").height;
  int passTicks = (MeasureText("Glimmer").width + 320) / 4 + 1;
  int looked = 0;
  // As the banners come in (20 ticks: 76 pixels in from each right edge)
  // and as they leave over each left edge.
  for (int tick : {20, passTicks - 3}) {
    run.At(uint64_t(tick) * 200 + 1, [&, tick] {
      SCOPED_TRACE("after tick " + std::to_string(tick));
      RECT saver{};
      GetWindowRect(saverHost.saverWindow, &saver);
      EXPECT_EQ(Text(saver), "0,0-640,240") << "the saver window covers the display";
      ExpectScenesOver({RECT{320, 0, 640, 240}, RECT{0, 0, 320, 240}}, line);
      // The same scene on both monitors, pixel for pixel, the panel in the
      // middle of each.
      EXPECT_NE(Pixel(160, (240 - line) / 2), 0u);
      for (int y = 0; y < 240 - line; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), Pixel(x + 320, y)) << x << "," << y;
      // The same banner in both strips, nothing of one over the other
      // monitor.
      int left = LeftmostLitIn(0, 240 - line, 320, 240);
      EXPECT_NE(left, -1);
      if (tick == 20) {
        EXPECT_GE(left, 320 - 80);
      }
      for (int y = 240 - line; y < 240; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), Pixel(x + 320, y)) << x << "," << y;
      ++looked;
    });
  }
  EXPECT_EQ(run.Run(uint64_t(passTicks) * 200), 0);
  EXPECT_EQ(looked, 2);
}

// The close rules are the one saver window's: a click over the second
// monitor ends the saver as one over the first would.
TEST_F(MonitorScreens, InputOverAnyMonitorEndsTheSaver) {
  ScreenRun run(640, 240);
  platform::SetHeadlessMonitors("320x240+0+0,320x240+320+0");
  run.WritePackage(PanelPackage(""));
  run.At(3000, [] {
    platform::InjectMouseButton(platform::MouseButton::kLeft, true, 500, 100);
    platform::InjectMouseButton(platform::MouseButton::kLeft, false, 500, 100);
  });
  EXPECT_EQ(run.Run(60000), 0);
  EXPECT_LT(platform::ClockNow(), kStart + 4000) << "the click did not end the saver";
}

// The focus rules every screen: all scenes go with it and all come back a
// second after it returns.
TEST_F(MonitorScreens, AllScenesFollowTheFocus) {
  ScreenRun run(640, 240);
  platform::SetHeadlessMonitors("320x240+0+0,320x240+320+0");
  run.WritePackage(PanelPackage(""));
  std::vector<HWND> first;
  run.At(2000, [&] {
    for (size_t i = 0; i < ScreenCount(); ++i) first.push_back(Screen(i).sceneWindow);
    SetFocus(nullptr);
  });
  run.At(2001, [&] {
    ASSERT_EQ(ScreenCount(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Screen(i).sceneWindow, nullptr);
    for (HWND gone : first) EXPECT_FALSE(IsWindow(gone));
    SetFocus(saverHost.saverWindow);
  });
  run.At(2990, [&] {
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Screen(i).sceneWindow, nullptr);
  });
  run.At(3010, [&] { ExpectScenesOver({RECT{0, 0, 320, 240}, RECT{320, 0, 640, 240}}, 0); });
  EXPECT_EQ(run.Run(3100), 0);
  EXPECT_EQ(first.size(), 2u);
}

struct Layout {
  const char* list;
  std::vector<RECT> screens;  // where the screens lie, the primary first
};

// Monitors added, dropped, moved and resized while the saver runs, with a
// banner: at once the saver window covers the display and there is a scene
// over each monitor above its banner strip; a screen added while the focus
// is away gets its scene when the focus comes back.
TEST_F(MonitorScreens, ScreensFollowTheMonitors) {
  ScreenRun run(640, 480);
  const std::vector<Layout> layouts = {
      {"320x240+0+0,320x240+320+0", {{0, 0, 320, 240}, {320, 0, 640, 240}}},
      // One monitor: the primary screen the metrics give, as ever.
      {"640x480+0+0", {{0, 0, 640, 480}}},
      {"320x240+0+0,320x240+320+0*,640x240+0+240", {{320, 0, 640, 240}, {0, 0, 320, 240}, {0, 240, 640, 480}}},
      {"400x300+0+0,240x180+400+0*", {{400, 0, 640, 180}, {0, 0, 400, 300}}},
      {"320x240+0+0,320x240+320+0", {{0, 0, 320, 240}, {320, 0, 640, 240}}},
  };
  platform::SetHeadlessMonitors(layouts[0].list);
  run.WritePackage(PanelPackage("Glimmer"));
  int line = MeasureText("x").height;
  std::vector<HWND> before;
  int looked = 0;
  for (size_t step = 1; step < layouts.size(); ++step) {
    uint64_t at = 2000 * step;
    run.At(at, [&, step] {
      before.clear();
      for (size_t i = 0; i < ScreenCount(); ++i) before.push_back(Screen(i).sceneWindow);
      platform::SetHeadlessMonitors(layouts[step].list);
    });
    run.At(at + 1, [&, step] {
      SCOPED_TRACE(layouts[step].list);
      RECT saver{};
      GetWindowRect(saverHost.saverWindow, &saver);
      EXPECT_EQ(Text(saver), "0,0-640,480");
      ExpectScenesOver(layouts[step].screens, line);
      // Scene windows of monitors gone are gone; those kept are the same.
      for (size_t i = 0; i < before.size(); ++i) {
        if (i < ScreenCount()) {
          EXPECT_EQ(Screen(i).sceneWindow, before[i]);
        } else {
          EXPECT_FALSE(IsWindow(before[i]));
        }
      }
      ++looked;
    });
  }
  // A monitor comes while the focus is away.
  uint64_t away = 2000 * layouts.size();
  run.At(away, [&] {
    SetFocus(nullptr);
    platform::SetHeadlessMonitors(layouts[2].list);
  });
  run.At(away + 1, [&] {
    ASSERT_EQ(ScreenCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Screen(i).sceneWindow, nullptr);
    SetFocus(saverHost.saverWindow);
  });
  run.At(away + 1010, [&] {
    SCOPED_TRACE("after the focus came back");
    ExpectScenesOver(layouts[2].screens, line);
    ++looked;
  });
  EXPECT_EQ(run.Run(away + 1100), 0);
  EXPECT_EQ(looked, int(layouts.size()));
}

// 200 changes of the monitors in a row, 50 ms apart, while the saver runs:
// back at the first layout, the layer holds what it held before them.
TEST_F(MonitorScreens, TwoHundredChangesLeaveNothingBehind) {
  ScreenRun run(640, 480);
  const char* lists[] = {"320x240+0+0,320x240+320+0", "640x480+0+0", "200x150+0+0,440x330+200+0*",
                         "320x240+0+0,320x240+320+0,640x240+0+240", "320x240+320+0"};
  platform::SetHeadlessMonitors(lists[0]);
  run.WritePackage(PanelPackage("Glimmer"));
  platform::LiveObjects start, end;
  run.At(1900, [&] { start = platform::CountLiveObjects(); });
  constexpr int kChanges = 200;
  for (int i = 1; i <= kChanges; ++i) {
    run.At(2000 + uint64_t(i) * 50, [&, i] { platform::SetHeadlessMonitors(lists[i % 5]); });
  }
  uint64_t settled = 2000 + (kChanges + 1) * 50;
  run.At(settled, [&] { platform::SetHeadlessMonitors(lists[0]); });
  run.At(settled + 1500, [&] {
    ExpectScenesOver({RECT{0, 0, 320, 240}, RECT{320, 0, 640, 240}}, MeasureText("x").height);
    end = platform::CountLiveObjects();
  });
  EXPECT_EQ(run.Run(settled + 1600), 0);
  EXPECT_EQ(end, start);
}

}  // namespace
