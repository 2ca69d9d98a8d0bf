// DrawTextA with the device context's default font: measuring, wrapping,
// alignment, opaque cells and the '&' prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gdi/section.h"

namespace {

using gdi_test::Section;

// Tests pass this as the fourth Section argument and count any pixel that no longer holds it as
// drawn, so DrawTextA output is found by comparing against it.
constexpr uint32_t kUntouched = 0x00ABCDEF;

// The result is the extent GetTextExtentPoint32A reports for the font selected in dc; a failing
// call marks the test failed through EXPECT_TRUE instead of stopping it.
int Width(HDC dc, const char* text) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
  return size.cx;
}

// DT_CALCRECT is always added, so nothing is drawn. The rectangle starts at (10, 20) with the
// given width and zero height, and DrawTextA moves only its right and bottom edges. Callers
// therefore check that left and top stay at 10 and 20 and read the size from the differences. The
// width matters only for wrapping formats such as DT_WORDBREAK.
RECT Measure(HDC dc, const char* text, UINT format, int width = 0) {
  RECT r{10, 20, 10 + width, 20};
  DrawTextA(dc, text, -1, &r, format | DT_CALCRECT);
  return r;
}

// The rectangle of pixels that are no longer `kUntouched`.
RECT Painted(Section& s) {
  // The box starts inverted, with left and top at the far edge and right and bottom at 0, so the
  // first changed pixel sets all four sides. When nothing changed, right stays 0, which the tests
  // read as "nothing drawn".
  RECT box{s.width, s.height, 0, 0};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, y) != kUntouched) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // Right and bottom are one past the last changed pixel, matching RECT's exclusive edges; a
        // single changed pixel at (5, 3) gives {5, 3, 6, 4}.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

TEST(Fonts, DefaultFontIsABoldSixteenPixelLineAndDialogFontIsSmaller) {
  Section s(1, 1);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
  // The 16-pixel cell height is the one-line height that every DrawTextA expectation later in this
  // file uses.
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_GT(tm.tmAveCharWidth, 4);

  // A negative height asks for an 11-pixel character height rather than cell height, so the
  // expected tmHeight of 13 includes 2 pixels of internal leading.
  HFONT dialog = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(s.dc, dialog);
  TEXTMETRICA small{};
  ASSERT_TRUE(GetTextMetricsA(s.dc, &small));
  EXPECT_EQ(small.tmHeight, 13);
  EXPECT_EQ(small.tmWeight, FW_NORMAL);
  EXPECT_LT(small.tmAveCharWidth, tm.tmAveCharWidth);
  // Putting the previous font back before DeleteObject keeps the deleted font from staying
  // selected.
  SelectObject(s.dc, old);
  DeleteObject(dialog);
}

TEST(DrawText, CalcRectMeasuresKnownStrings) {
  Section s(1, 1);
  // Expected widths below are sums of these single-character widths, so the cases hold only if
  // DrawTextA adds no spacing between characters.
  int a = Width(s.dc, "a"), b = Width(s.dc, "b"), amp = Width(s.dc, "&");
  // Each line adds 16 to the height and "\r\n" counts as one break. So "a\r\nb\rab" is three
  // lines, 48 high, and its widest line "ab" gives a + b. The empty string measures 0 by 0.
  struct Case { const char* text; UINT format; int width; int height; } cases[] = {
      {"ab", DT_SINGLELINE | DT_NOPREFIX, a + b, 16},
      {"a\nb", 0, std::max(a, b), 32},
      {"a\r\nb\rab", 0, a + b, 48},
      {"a\nb", DT_SINGLELINE, a + b, 16},  // breaks show nothing on one line
      {"a&b", DT_NOPREFIX, a + amp + b, 16},
      {"a&b", 0, a + b, 16},  // the prefix marks b
      {"a&&b", 0, a + amp + b, 16},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Measure gets width 0 here; none of these formats wrap, so the zero width does not shorten
    // any line.
    RECT r = Measure(s.dc, c.text, c.format);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
  }
  // The banner's measure: flags 0xF20 answer the line height.
  RECT banner{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(s.dc, "Welcome", -1, &banner, 0xF20), 16);
  EXPECT_EQ(banner.right, Width(s.dc, "Welcome"));
  // "ii" narrower than "WW" shows the default font is proportional, so the width sums above are
  // not all equal by accident.
  EXPECT_LT(Width(s.dc, "ii"), Width(s.dc, "WW"));
}

TEST(DrawText, OpaqueCellIsPaintedInTheBackgroundColour) {
  // The section starts filled with kUntouched, so Painted finds exactly the area DrawTextA filled.
  Section s(120, 30, false, kUntouched);
  SetBkColor(s.dc, RGB(0, 0, 0));
  SetTextColor(s.dc, RGB(255, 255, 255));
  RECT r{5, 3, 0, 0};
  // Only left and top are given, so the rectangle has zero size; with the 0xB20 flags the text is
  // still drawn from (5, 3) and the call returns the line height.
  EXPECT_EQ(DrawTextA(s.dc, "Hello", -1, &r, 0xB20), 16);
  RECT painted = Painted(s);
  EXPECT_EQ(painted.left, 5);
  EXPECT_EQ(painted.top, 3);
  // The painted box is one opaque cell: the text's width across and one 16-pixel line down,
  // starting at the rectangle's corner.
  EXPECT_EQ(painted.right, 5 + Width(s.dc, "Hello"));
  EXPECT_EQ(painted.bottom, 3 + 16);
  int ink = 0;
  for (int y = painted.top; y < painted.bottom; ++y) {
    for (int x = painted.left; x < painted.right; ++x) {
      uint32_t p = s.At(x, y);
      // Grey levels only: black cells, white text, smoothed edges between.
      EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
      EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
      // Pixels that are exactly the white text colour are counted; more than 20 shows letters were
      // drawn and not only the black cell.
      ink += p == 0x00FFFFFF;
    }
  }
  EXPECT_GT(ink, 20);

  // Transparent: no cell, only the letters.
  Section t(120, 30, false, kUntouched);
  // Only the background mode differs from the opaque case, so the corner pixel keeping kUntouched
  // shows the cell was skipped.
  SetBkMode(t.dc, TRANSPARENT);
  RECT r2{5, 3, 0, 0};
  DrawTextA(t.dc, "Hello", -1, &r2, 0xB20);
  EXPECT_EQ(t.At(5, 3), kUntouched);
  EXPECT_NE(Painted(t).right, 0);
}

TEST(DrawText, CentredWordBreakWrapsAtSpacesAndCentresEachLine) {
  Section s(200, 60, true, kUntouched);
  // Opaque cells fill each line's full text width, so any single row of a line shows where that
  // whole line was placed.
  SetBkColor(s.dc, RGB(10, 20, 30));
  int oneTwo = Width(s.dc, "one two"), three = Width(s.dc, "three");
  int boxWidth = oneTwo + 4;  // "one two three" does not fit
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  // Measured at the box width, the first line "one two" is the wider of the two lines, so the
  // width is oneTwo, and two lines give 32.
  RECT calc = Measure(s.dc, "one two three", format, boxWidth);
  EXPECT_EQ(calc.right - calc.left, oneTwo);
  EXPECT_EQ(calc.bottom - calc.top, 32);

  // The box is 60 high, so a third line would fit if there were one; row 32 staying empty shows
  // only two lines were drawn.
  RECT box{0, 0, boxWidth, 60};
  EXPECT_EQ(DrawTextA(s.dc, "one two three", -1, &box, format), 32);
  // The lambda returns the first drawn column and one past the last on row y, or (-1, -1) when the
  // row is untouched; rows 0 and 16 are the top rows of the two lines.
  auto rowSpan = [&](int y) {
    int first = -1, last = -1;
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, y) != kUntouched) {
        if (first < 0) first = x;
        last = x + 1;
      }
    return std::pair<int, int>(first, last);
  };
  // Centring puts each line at (boxWidth - lineWidth) / 2, and boxWidth is oneTwo + 4, so the
  // first line starts at column 2.
  EXPECT_EQ(rowSpan(0), std::make_pair((boxWidth - oneTwo) / 2, (boxWidth - oneTwo) / 2 + oneTwo));
  EXPECT_EQ(rowSpan(16), std::make_pair((boxWidth - three) / 2, (boxWidth - three) / 2 + three));
  EXPECT_EQ(rowSpan(32), std::make_pair(-1, -1));

  // A word wider than the box stays whole; it is clipped to the box.
  RECT narrow = Measure(s.dc, "extraordinary", format, 10);
  // The measured width exceeds the 10-pixel box because the word is never split across lines.
  EXPECT_EQ(narrow.right - narrow.left, Width(s.dc, "extraordinary"));
  EXPECT_EQ(narrow.bottom - narrow.top, 16);
}

TEST(DrawText, PrefixUnderlinesItsLetterAndNoPrefixShowsTheAmpersand) {
  Section plain(80, 20, true, kUntouched), prefixed(80, 20, true, kUntouched), literal(80, 20, true, kUntouched);
  for (Section* s : {&plain, &prefixed, &literal}) SetBkColor(s->dc, RGB(255, 255, 255));
  RECT r1{0, 0, 80, 20}, r2{0, 0, 80, 20}, r3{0, 0, 80, 20};
  DrawTextA(plain.dc, "ab", -1, &r1, DT_SINGLELINE);
  DrawTextA(prefixed.dc, "a&b", -1, &r2, DT_SINGLELINE);
  DrawTextA(literal.dc, "a&b", -1, &r3, DT_SINGLELINE | DT_NOPREFIX);
  TEXTMETRICA tm{};
  GetTextMetricsA(plain.dc, &tm);
  int a = Width(plain.dc, "a"), b = Width(plain.dc, "b");
  int differ = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x)
      if (plain.At(x, y) != prefixed.At(x, y)) {
        ++differ;
        // The underline lies on row tmAscent + 1, just below the baseline, within b's columns a to
        // a + b - 1.
        EXPECT_EQ(y, tm.tmAscent + 1) << "only the underline differs";
        EXPECT_GE(x, a);
        EXPECT_LT(x, a + b);
      }
  // Exactly b pixels differ, so the underline is one pixel thick and as wide as b, and both
  // letters draw the same with or without the prefix.
  EXPECT_EQ(differ, b);
  // With DT_NOPREFIX the '&' is drawn, so the painted area reaches the width of all three
  // characters.
  EXPECT_EQ(Painted(literal).right, Width(literal.dc, "a&b"));
}

TEST(DrawText, AnsiBytesShowTheirOwnGlyphs) {
  // 0x80 is the euro sign in the ANSI code page, 0xE9 an e with acute.
  Section euro(40, 20, true, kUntouched), e(40, 20, true, kUntouched), eAcute(40, 20, true, kUntouched);
  RECT r{0, 0, 40, 20};
  RECT r1 = r, r2 = r, r3 = r;
  DrawTextA(euro.dc, "\x80", -1, &r1, DT_SINGLELINE);
  DrawTextA(e.dc, "e", -1, &r2, DT_SINGLELINE);
  DrawTextA(eAcute.dc, "\xE9", -1, &r3, DT_SINGLELINE);
  // Equal widths keep the two images aligned column for column, so the comparison below sees only
  // the accent.
  EXPECT_EQ(Width(e.dc, "e"), Width(e.dc, "\xE9"));
  TEXTMETRICA tm{};
  GetTextMetricsA(e.dc, &tm);
  // The accent is the only difference between e and é: above the x-height.
  int above = 0, below = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (e.At(x, y) != eAcute.At(x, y)) (y < tm.tmAscent / 2 ? above : below)++;
  EXPECT_GT(above, 0);
  EXPECT_EQ(below, 0);
  // The byte drawn alone has a width and leaves ink, so it is not dropped as an unmapped
  // character.
  EXPECT_GT(Width(euro.dc, "\x80"), 0);
  EXPECT_NE(Painted(euro).right, 0);
}

// The pixels of `text` drawn on one line at the top left.
std::vector<uint32_t> Drawn(const std::string& text) {
  // Each call draws into a fresh 160 × 24 section, so images from separate calls compare pixel for
  // pixel, and Drawn("") gives the image with nothing drawn.
  Section s(160, 24, true, kUntouched);
  RECT r{0, 0, 160, 24};
  DrawTextA(s.dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  // All 160 * 24 values are copied out of s.bits before s goes out of scope.
  return std::vector<uint32_t>(s.bits, s.bits + 160 * 24);
}

TEST(DrawText, Utf8TextShowsTheSameGlyphsAsItsCharacters) {
  // Each pair draws the same: the same characters in UTF-8 and in 1252, and
  // letters that the font draws alike in Cyrillic, Greek and Latin.
  const struct {
    const char* name;
    std::string text, same;
  } cases[] = {
      {"French", "\xC3\x89t\xC3\xA9 \xC3\xA0 la mer", "\xC9t\xE9 \xE0 la mer"},
      {"euro and quotes", "\xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D", "\x80 \x93ok\x94"},
      {"Cyrillic o", "\xD0\xBE", "o"},
      {"Cyrillic A", "\xD0\x90", "A"},
      {"Greek omicron", "\xCE\xBF", "o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> drawn = Drawn(c.text);
    // Equal images mean the UTF-8 text was read as the same characters the single-byte text names.
    EXPECT_EQ(drawn, Drawn(c.same));
    // Comparing against Drawn("") rules out both sides passing only because neither drew anything.
    EXPECT_NE(drawn, Drawn("")) << "something is drawn";
  }
}

TEST(DrawText, CharactersTheFontLacksComeFromAFaceThatHasThem) {
  // U+10FFFD is in no face: it shows the font's missing-glyph box.
  std::vector<uint32_t> missing = Drawn("\xF4\x8F\xBF\xBD");
  ASSERT_NE(missing, Drawn(""));
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"Cyrillic Pe", "\xD0\x9F"},    {"Greek lambda", "\xCE\xBB"},       {"CJK summer", "\xE5\xA4\x8F"},
      {"hiragana no", "\xE3\x81\xAE"}, {"CJK sea", "\xE6\xB5\xB7"},       {"katakana ka", "\xE3\x82\xAB"},
  };
  // A 1 × 1 section is enough for Width, which only measures.
  Section s(1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> drawn = Drawn(c.text);
    EXPECT_NE(drawn, Drawn("")) << "something is drawn";
    // An image different from the missing-glyph box shows a glyph was found in some face.
    EXPECT_NE(drawn, missing) << "not the missing-glyph box";
    EXPECT_GT(Width(s.dc, c.text.c_str()), 0);
  }
}

}  // namespace
