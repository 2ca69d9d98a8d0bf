// Where the saver screen puts the scene window and the banner strip, by mode
// and banner.
#include <gtest/gtest.h>

#include "host/banner.h"
#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/testing.h"
#include "screen_run.h"

namespace {

using namespace saver_test;

struct LayoutCase {
  const char* name;
  std::string banner;
  bool preview;
  bool shortened;     // the scene leaves one text line free at the bottom
  bool bannerTimer;   // timer 55 runs
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class SaverLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SaverLayout, SceneFillsTheScreenLessTheBannerLine) {
  const LayoutCase& c = GetParam();
  ScreenRun run(320, 240);
  run.WritePackage(PanelPackage(c.banner));
  int line = MeasureText("x").height;
  ASSERT_GT(line, 0);
  int expectedHeight = c.shortened ? 240 - line : 240;
  bool checked = false;
  run.At(4000, [&] {
    ASSERT_TRUE(IsWindow(Screen().sceneWindow));
    RECT client;
    GetClientRect(Screen().sceneWindow, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, expectedHeight);
    RECT place;
    GetWindowRect(Screen().sceneWindow, &place);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(Screen().screenRect.bottom, expectedHeight);
    EXPECT_EQ(Screen().banner.bannerSpan != 0, c.shortened) << "only a full-screen banner is measured";
    // The scene's panel in the middle, black below the scene.
    EXPECT_NE(Pixel(160, expectedHeight / 2), 0u);
    // The strip is black where the banner has not yet come (20 ticks: 76
    // pixels in from the right edge).
    if (c.shortened) {
      for (int y = 240 - line; y < 240; ++y)
        for (int x = 0; x < 320 - 80; ++x) ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
    }
    // Nothing white along the bottom when no banner scrolls there.
    if (!c.shortened) {
      for (int y = 240 - line; y < 240; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_FALSE(Lit(Pixel(x, y), 200)) << x << "," << y;
    }
    // A timer that exists can be killed once.
    EXPECT_EQ(KillTimer(saverHost.saverWindow, kBannerTimer) != FALSE, c.bannerTimer);
    checked = true;
  });
  EXPECT_EQ(run.Run(5000, c.preview), 0);
  EXPECT_TRUE(checked);
}

const LayoutCase kLayouts[] = {
    {"FullScreenWithBanner", "Glimmer", false, true, true},
    {"NulFirstNoBanner", "", false, false, false},
    {"PreviewWithBanner", "Glimmer", true, false, true},
    {"PreviewWithoutBanner", "", true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, SaverLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// A display larger than the primary screen (a second monitor beside and
// below it): the saver window covers the display's clip box, the scene and
// the banner only the primary screen's area; the rest stays black.
TEST(SaverLayout, ClipBoxLargerThanTheScreenMetrics) {
  ScreenRun run(480, 360);
  platform::SetPrimaryScreenSize(320, 240);
  run.WritePackage(PanelPackage("Glimmer"));
  int line = MeasureText("x").height;
  int looked = 0;
  // While the text enters at the primary screen's right edge, halfway, and
  // as it leaves at the left.
  int passTicks = (MeasureText("Glimmer").width + 320) / 4 + 1;
  for (int tick : {2, 3, 40, passTicks - 2}) {
    run.At(uint64_t(tick) * 200 + 1, [&, tick] {
      SCOPED_TRACE("after tick " + std::to_string(tick));
      RECT saver;
      GetWindowRect(saverHost.saverWindow, &saver);
      EXPECT_EQ(saver.right, 480);
      EXPECT_EQ(saver.bottom, 360);
      RECT scene;
      GetWindowRect(Screen().sceneWindow, &scene);
      EXPECT_EQ(scene.right, 320);
      EXPECT_EQ(scene.bottom, 240 - line);
      EXPECT_NE(Pixel(160, (240 - line) / 2), 0u) << "the scene";
      EXPECT_NE(LeftmostLit(240 - line, 240, 320), -1) << "the banner";
      for (int y = 0; y < 360; ++y)
        for (int x = y < 240 ? 320 : 0; x < 480; ++x) ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
      ++looked;
    });
  }
  EXPECT_EQ(run.Run(uint64_t(passTicks) * 200), 0);
  EXPECT_EQ(looked, 4);
}

}  // namespace
