// The banner's path across the screen: 4 pixels a tick of 200 ms from the
// right edge, white on black, one pass after another.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/banner.h"
#include "host/saver_screen.h"
#include "package/content_package.h"
#include "screen_run.h"

namespace {

using namespace saver_test;

// What a person sees: 4 pixels every 200 ms.
constexpr int kStep = 4;
constexpr uint64_t kTick = 200;

// A text exactly `width` pixels wide in the desktop's font, from two
// characters of different widths.
std::string TextOfWidth(int width) {
  for (char a : std::string("MWmw0")) {
    for (char b : std::string(".il|:")) {
      int wa = MeasureText(std::string(1, a)).width, wb = MeasureText(std::string(1, b)).width;
      if (wa <= 0 || wb <= 0) continue;
      for (int na = width / wa; na >= 0; --na)
        if ((width - na * wa) % wb == 0) {
          std::string text = std::string(size_t(na), a) + std::string(size_t((width - na * wa) / wb), b);
          if (MeasureText(text).width == width) return text;
        }
    }
  }
  return "";
}

struct ScrollCase {
  const char* name;
  int width;
  std::string text;      // empty: a text of `textWidth` pixels
  int textWidth;
  int passTicks;         // 0: worked out from the measured width
  std::vector<int> ticks;  // after how many ticks to look
  int height = 120;
  int scale = 1;  // the banner's factor on a screen of that height
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class BannerScroll : public ::testing::TestWithParam<ScrollCase> {};

// After n ticks the text's left edge is at width - 4k(n - 1) within a pass;
// the first tick ends the pass the start value stands for. On a 4K screen
// (k = 2) the text is twice as high and the step twice as long.
TEST_P(BannerScroll, LeftEdgeMovesFourPixelsATick) {
  const ScrollCase& c = GetParam();
  const int height = c.height, step = kStep * c.scale;
  ScreenRun run(c.width, height);
  std::string text = c.text.empty() ? TextOfWidth(c.textWidth) : c.text;
  ASSERT_FALSE(text.empty());
  TextSize size = MeasureText(text, c.scale);
  if (c.textWidth != 0) {
    ASSERT_EQ(size.width, c.textWidth);
  }
  if (c.scale != 1) {
    TextSize plain = MeasureText(text);
    EXPECT_GE(size.height, c.scale * plain.height - 1) << "the line is not " << c.scale << " times as high";
    EXPECT_LE(size.height, c.scale * plain.height + 1) << "the line is not " << c.scale << " times as high";
  }
  int lead = LeadingBlank(text, c.scale);
  ASSERT_GE(lead, 0);
  int passTicks = c.passTicks != 0 ? c.passTicks : (size.width + c.width) / step + 1;
  int top = height - size.height;

  PackageContents contents = PanelPackage(text);
  contents.settings[8] = 1;  // the slow frame timer: the scene hardly matters here
  run.WritePackage(contents);
  int looked = 0;
  for (int n : c.ticks) {
    // Just after the n-th tick.
    run.At(uint64_t(n) * kTick + 1, [&, n] {
      SCOPED_TRACE("after tick " + std::to_string(n));
      EXPECT_EQ(Screen().banner.bannerSpan, size.width + c.width);
      EXPECT_EQ(Screen().screenRect.bottom, top);
      int inPass = (n - 1) % passTicks;  // ticks since the current pass began
      EXPECT_EQ(Screen().banner.bannerScale, c.scale);
      EXPECT_EQ(Screen().banner.bannerOffset, -step * inPass);
      int left = c.width - step * inPass;
      for (int y = top; y < height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          uint32_t p = Pixel(x, y);
          ASSERT_TRUE(p == 0 || Lit(p, 1)) << "white on black only, " << x << "," << y;
        }
      }
      // Behind the text's end the strip is black: a step leaves nothing of
      // where the text stood a tick before.
      for (int y = top; y < height; ++y) {
        for (int x = std::max(left + size.width, 0); x < c.width; ++x)
          ASSERT_EQ(Pixel(x, y), 0u) << "behind the text, " << x << "," << y;
      }
      if (left >= c.width) {
        EXPECT_EQ(LeftmostLit(top, height, c.width), -1) << "black before the first character enters";
      } else if (left + lead >= 0) {
        EXPECT_EQ(LeftmostLit(top, height, c.width), left + lead);
      }
      ++looked;
    });
  }
  EXPECT_EQ(run.Run(uint64_t(c.ticks.back()) * kTick + 100), 0);
  EXPECT_EQ(looked, int(c.ticks.size()));
}

const ScrollCase kScrolls[] = {
    {"Word", 320, "Glimmer", 0, 0, {1, 2, 3, 10, 50, 79}},
    {"OneCharacter", 320, "W", 0, 0, {1, 2, 40, 81, 84, 85, 86, 87}},
    // bannerSpan 1640: one pass is 411 ticks (82.2 s); the next starts at the
    // right edge again.
    {"WiderThanTheScreen", 640, "", 1000, 411, {1, 2, 100, 160, 411, 412, 413, 414, 600}},
    // 2560x1440 and the first height of k = 2.
    {"TallestAtOneScale", 2560, "Glimmer", 0, 0, {1, 2, 3, 10}, 1440, 1},
    {"ShortestAtTwiceTheScale", 640, "Glimmer", 0, 0, {1, 2, 3, 10}, 1620, 2},
    {"FourK", 3840, "Glimmer", 0, 0, {1, 2, 3, 10}, 2160, 2},
    {"FiveK", 5120, "Glimmer", 0, 0, {1, 2, 3}, 2880, 3},
};

// The factor grows at each 1080 lines, halfway: every screen up to 1619
// lines keeps the banner as it is.
TEST(BannerScale, AWholeFactorByTheScreensHeight) {
  const struct {
    int height, scale;
  } cases[] = {{0, 1},    {120, 1},  {768, 1},  {1080, 1}, {1440, 1}, {1619, 1},
               {1620, 2}, {2160, 2}, {2699, 2}, {2700, 3}, {2880, 3}, {4320, 4}};
  for (const auto& c : cases) EXPECT_EQ(BannerScale(c.height), c.scale) << c.height << " lines";
}

INSTANTIATE_TEST_SUITE_P(Banners, BannerScroll, ::testing::ValuesIn(kScrolls),
                         [](const auto& test) { return std::string(test.param.name); });

// A banner area without a NUL is shown to its end and never past it: its
// width is that of all 2048 bytes.
TEST(BannerArea, WithoutANulIsShownToItsEnd) {
  ScreenRun run(320, 120);
  std::string area(kBannerSize - 1, 'i');
  area += 'W';
  PackageContents contents = PanelPackage(area);
  contents.settings[8] = 1;
  run.WritePackage(contents);
  int whole = MeasureText(area).width;
  ASSERT_GT(whole, MeasureText(area.substr(0, kBannerSize - 1)).width);
  bool checked = false;
  run.At(1, [&] {
    EXPECT_EQ(BannerLength(Screen().banner.bannerText), int(kBannerSize));
    EXPECT_EQ(Screen().banner.bannerSpan, whole + 320);
    checked = true;
  });
  // The text's end on screen: nothing lit behind its last character.
  int lastTick = (whole + 160) / kStep + 1;  // its end near the middle
  run.At(uint64_t(lastTick) * kTick + 1, [&] {
    int end = 320 + Screen().banner.bannerOffset + whole;
    ASSERT_GT(end, 0);
    ASSERT_LT(end, 320);
    int top = Screen().screenRect.bottom;
    for (int y = top; y < 120; ++y)
      for (int x = end; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
    EXPECT_NE(LeftmostLit(top, 120, end), -1);
  });
  EXPECT_EQ(run.Run(uint64_t(lastTick) * kTick + 100), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
