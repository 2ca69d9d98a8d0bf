// The banner in any language: what scrolls along the strip is, pixel for
// pixel, the text as the layer's DrawTextA draws it, whether the package
// holds Windows-1252 or UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/banner.h"
#include "host/saver_screen.h"
#include "platform/text_codec.h"
#include "screen_run.h"

namespace {

using namespace saver_test;

constexpr int kWidth = 320, kHeight = 120;
constexpr int kStep = 4;
constexpr uint64_t kTick = 200;

// `text` drawn white on black, opaque, as the banner draws it, into a DIB
// `width` x `height`: its pixels, 0x00RRGGBB, top row first.
std::vector<uint32_t> DrawnByTheLayer(const std::string& text, int width, int height) {
  HDC memory = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetBkColor(memory, RGB(0, 0, 0));
  SetTextColor(memory, RGB(255, 255, 255));
  RECT at{0, 0, width, height};
  DrawTextA(memory, text.data(), int(text.size()), &at, DT_NOPREFIX | DT_EXTERNALLEADING | DT_SINGLELINE);
  auto pixels = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(pixels, pixels + size_t(width) * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  for (uint32_t& p : out) p &= 0x00FFFFFF;
  return out;
}

// `utf8` with each non-ASCII character replaced by U+10FFFD, which no face
// has: the text as the font's missing-glyph boxes.
std::string AsMissingGlyphs(const std::string& utf8) {
  std::string out;
  for (unsigned char byte : utf8) {
    if (byte < 0x80) out += char(byte);
    else if (byte >= 0xC0) out += "\xF4\x8F\xBF\xBD";
  }
  return out;
}

struct BannerText {
  const char* name;
  std::string banner;     // the package's bytes
  std::string sameAs;     // the same characters as DrawTextA is given them
};

void PrintTo(const BannerText& c, std::ostream* out) { *out << c.name; }

class BannerInAnyLanguage : public ::testing::TestWithParam<BannerText> {};

TEST_P(BannerInAnyLanguage, ShowsTheTextAsTheLayerDrawsIt) {
  const BannerText& c = GetParam();
  ScreenRun run(kWidth, kHeight);
  TextSize size = MeasureText(c.sameAs);
  ASSERT_EQ(MeasureText(c.banner).width, size.width);
  ASSERT_GT(size.width, 0);
  ASSERT_LT(size.width, kWidth - 2 * kStep);
  std::vector<uint32_t> expected = DrawnByTheLayer(c.sameAs, size.width, size.height);
  ASSERT_NE(expected, std::vector<uint32_t>(expected.size(), 0u)) << "the text shows something";
  EXPECT_NE(expected, DrawnByTheLayer(AsMissingGlyphs(platform::TextToUtf8(c.banner)), size.width, size.height))
      << "glyphs, not boxes";

  PackageContents contents = PanelPackage(c.banner);
  contents.settings[8] = 1;  // the slow frame timer: the scene hardly matters here
  run.WritePackage(contents);
  // The tick after which the whole text is on screen: its left edge at
  // kWidth - 4(n - 1).
  int n = size.width / kStep + 2;
  bool looked = false;
  run.At(uint64_t(n) * kTick + 1, [&] {
    int left = kWidth - kStep * (n - 1), top = kHeight - size.height;
    ASSERT_EQ(Screen().screenRect.bottom, top);
    int differ = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        if (Pixel(left + x, top + y) != expected[size_t(y) * size.width + x]) ++differ;
    EXPECT_EQ(differ, 0) << "pixels unlike the layer's drawing of the text";
    looked = true;
  });
  EXPECT_EQ(run.Run(uint64_t(n) * kTick + 100), 0);
  EXPECT_TRUE(looked);
}

const BannerText kBanners[] = {
    // Stored by pack in 1252, shown as before; and the same text in UTF-8.
    {"FrenchIn1252", "\xC9t\xE9 \xE0 la mer", "\xC3\x89t\xC3\xA9 \xC3\xA0 la mer"},
    {"FrenchInUtf8", "\xC3\x89t\xC3\xA9 \xC3\xA0 la mer", "\xC9t\xE9 \xE0 la mer"},
    {"Russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80"},
    {"Japanese", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7"},
};

INSTANTIATE_TEST_SUITE_P(Banners, BannerInAnyLanguage, ::testing::ValuesIn(kBanners),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
