// StretchDIBits from every DIB form into a DIB section, growing (2 x 2 into
// 5 x 5) and shrinking (5 x 5 into 2 x 2), every destination pixel checked
// against the source pixel the nearest-pixel rule picks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/section.h"

namespace {

using gdi_test::Section;

// The colour (0x00RRGGBB) of table entry or colour number i.
uint32_t TableColor(int i) { return (uint32_t(10 * i) << 16) | (uint32_t(255 - 9 * i) << 8) | uint32_t(i * 37 % 256); }

// A 5-bit or 6-bit field value widened to 8 bits by repeating its top bits.
uint32_t Widen(uint32_t v, int bits) { return bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4); }

// One DIB layout under test: bits per pixel, compression, row order, and, for BI_BITFIELDS only,
// the red, green and blue masks that MakeDib writes after the header.
struct Form {
  const char* name;
  int bits;
  DWORD compression;
  bool topDown;
  DWORD masks[3];  // bit fields only
};

// A DIB in one block: header, colour table or masks, rows. `expected` gets
// the colours of the image, top row first.
std::vector<uint8_t> MakeDib(const Form& form, int w, int h, std::vector<uint32_t>* expected,
                             size_t* bitsOffset) {
  // Only the 1-, 4- and 8-bit forms get a colour table, of 2, 16 or 256 four-byte entries.
  int tableSize = form.bits <= 8 ? (1 << form.bits) : 0;
  // Pixels cycle through this many colour numbers: every table entry at 1 and 4 bits, and 25
  // otherwise, so each pixel of a 5 × 5 image differs. At 16 bits, i of at most 24 keeps red and
  // blue inside their 5-bit fields.
  int distinct = form.bits == 1 ? 2 : form.bits == 4 ? 16 : 25;
  // Bit-field forms carry 12 bytes of masks where a table would go; an 8-bit form, for example,
  // needs 40 + 1024 bytes before its rows.
  size_t header = sizeof(BITMAPINFOHEADER) + tableSize * 4 + (form.compression == BI_BITFIELDS ? 12 : 0);
  // Rows are padded to whole 32-bit words: 5 pixels at 1 bit take 4 bytes, and 5 pixels at 24 bits
  // take 120 bits, rounded up to 16 bytes.
  size_t rowBytes = ((form.bits * w + 31) / 32) * 4;
  std::vector<uint8_t> dib(header + rowBytes * h, 0);
  BITMAPINFOHEADER hdr{};
  hdr.biSize = sizeof hdr;
  hdr.biWidth = w;
  // A negative height marks a top-down DIB, whose first stored row is the top one.
  hdr.biHeight = form.topDown ? -h : h;
  hdr.biPlanes = 1;
  hdr.biBitCount = static_cast<WORD>(form.bits);
  hdr.biCompression = form.compression;
  std::memcpy(dib.data(), &hdr, sizeof hdr);
  uint8_t* table = dib.data() + sizeof hdr;
  for (int i = 0; i < tableSize; ++i) {
    uint32_t c = TableColor(i);
    table[i * 4 + 0] = c & 0xFF;
    table[i * 4 + 1] = (c >> 8) & 0xFF;
    table[i * 4 + 2] = (c >> 16) & 0xFF;
  }
  // tableSize is 0 for every bit-field form here, so the masks take the table's place and
  // overwrite nothing.
  if (form.compression == BI_BITFIELDS) std::memcpy(table, form.masks, 12);
  expected->assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    // Bottom-up DIBs store the top row last, so image row y goes to stored row h - 1 - y, while
    // expected stays top row first.
    uint8_t* row = dib.data() + header + rowBytes * (form.topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      // Colour numbers run in reading order; a 2 × 2 image at 1 bit gets 0, 1, 0, 1.
      int i = (x + y * w) % distinct;
      uint32_t& want = (*expected)[y * w + x];
      switch (form.bits) {
        case 1: case 4: case 8: {
          int perByte = 8 / form.bits;
          // Pixels are packed from the high bits of each byte: at 4 bits, x = 0 is shifted by 4
          // and x = 1 by 0 within the same byte.
          row[x / perByte] |= static_cast<uint8_t>(i << (8 - form.bits * (x % perByte + 1)));
          want = TableColor(i);
          break;
        }
        case 16: {
          // Red counts up and blue down with the colour number, so neighbouring pixels differ in
          // both channels.
          uint32_t r = i, b = 31 - i, value, g;
          if (form.compression == BI_RGB) {  // 5-5-5
            // 5-5-5 green is 3i mod 32; for i = 11 that is 1, and its expected 8-bit value is
            // Widen(1, 5) = 8.
            g = (i * 3) % 32;
            value = (r << 10) | (g << 5) | b;
            want = (Widen(r, 5) << 16) | (Widen(g, 5) << 8) | Widen(b, 5);
          } else {  // 5-6-5
            g = (i * 2 + 1) % 64;
            value = (r << 11) | (g << 5) | b;
            want = (Widen(r, 5) << 16) | (Widen(g, 6) << 8) | Widen(b, 5);
          }
          // 16-bit pixels are stored low byte first.
          row[x * 2] = value & 0xFF;
          row[x * 2 + 1] = value >> 8;
          break;
        }
        case 24: {
          uint32_t c = TableColor(i);
          // 24-bit pixels are stored blue, green, red.
          row[x * 3] = c & 0xFF;
          row[x * 3 + 1] = (c >> 8) & 0xFF;
          row[x * 3 + 2] = c >> 16;
          want = c;
          break;
        }
        case 32: {
          uint32_t c = TableColor(i);
          uint8_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
          // For bit fields, red, green and blue go in the three upper bytes, matching the masks
          // 0xFF000000, 0x00FF0000 and 0x0000FF00 that kForms gives this form; the low byte stays
          // 0.
          uint32_t value = form.compression == BI_RGB ? c | 0xFF000000u  // the fourth byte is ignored
                                                      : (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8);
          std::memcpy(row + x * 4, &value, 4);
          want = c;
          break;
        }
      }
    }
  }
  *bitsOffset = header;
  return dib;
}

// The forms cover 1, 4, 8, 16, 24 and 32 bits. Top-down rows appear at 8 and 24 bits and in the
// 32-bit bit-field form, and 16 and 32 bits appear both as BI_RGB and as BI_BITFIELDS.
const Form kForms[] = {
    {"1 bit", 1, BI_RGB, false, {}},
    {"4 bits", 4, BI_RGB, false, {}},
    {"8 bits", 8, BI_RGB, false, {}},
    {"8 bits top-down", 8, BI_RGB, true, {}},
    {"16 bits 5-5-5", 16, BI_RGB, false, {}},
    {"16 bits 5-6-5 fields", 16, BI_BITFIELDS, false, {0xF800, 0x07E0, 0x001F}},
    {"24 bits", 24, BI_RGB, false, {}},
    {"24 bits top-down", 24, BI_RGB, true, {}},
    {"32 bits", 32, BI_RGB, false, {}},
    {"32 bits fields R-G-B-x", 32, BI_BITFIELDS, true, {0xFF000000, 0x00FF0000, 0x0000FF00}},
};

// Source and destination extents of one scaling case; each case scales a whole image onto a whole
// section.
struct Size {
  int srcW, srcH, dstW, dstH;
};

TEST(StretchDIBits, EveryFormGrowsAndShrinksByNearestPixel) {
  for (const Form& form : kForms) {
    // 2 into 5 grows, 5 into 2 shrinks, and 5 into 5 copies one to one.
    for (Size size : {Size{2, 2, 5, 5}, Size{5, 5, 2, 2}, Size{5, 5, 5, 5}}) {
      for (bool destTopDown : {true, false}) {
        SCOPED_TRACE(std::string(form.name) + " " + std::to_string(size.srcW) + " into " +
                     std::to_string(size.dstW) + (destTopDown ? " top-down" : " bottom-up"));
        std::vector<uint32_t> expected;
        size_t offset = 0;
        std::vector<uint8_t> dib = MakeDib(form, size.srcW, size.srcH, &expected, &offset);
        // Both destination row orders are tried against the same expected image, so the stored row
        // order of the section must not change what is drawn.
        Section dest(size.dstW, size.dstH, destTopDown);
        // COLORONCOLOR picks whole source pixels, which is the nearest-pixel rule checked below,
        // with no blending.
        SetStretchBltMode(dest.dc, COLORONCOLOR);
        int lines = StretchDIBits(dest.dc, 0, 0, size.dstW, size.dstH, 0, 0, size.srcW, size.srcH,
                                  dib.data() + offset, reinterpret_cast<BITMAPINFO*>(dib.data()),
                                  DIB_RGB_COLORS, SRCCOPY);
        // StretchDIBits returns the number of source scan lines, here the full source height.
        EXPECT_EQ(lines, size.srcH);
        for (int y = 0; y < size.dstH; ++y) {
          for (int x = 0; x < size.dstW; ++x) {
            // The source pixel is x * srcW / dstW, rounded down. Growing 2 into 5 maps columns 0
            // to 4 to 0, 0, 0, 1, 1; shrinking 5 into 2 maps columns 0 and 1 to 0 and 2.
            int sx = x * size.srcW / size.dstW, sy = y * size.srcH / size.dstH;
            EXPECT_EQ(dest.At(x, y), expected[sy * size.srcW + sx]) << "at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(StretchDIBits, SourceRectangleOfABottomUpImageCountsRowsFromTheBottom) {
  const Form form{"24 bits", 24, BI_RGB, false, {}};
  std::vector<uint32_t> expected;
  size_t offset = 0;
  std::vector<uint8_t> dib = MakeDib(form, 5, 5, &expected, &offset);
  Section dest(2, 2);
  // Columns 1-2 and rows 1-2 counted from the bottom: rows 2-3 from the top.
  StretchDIBits(dest.dc, 0, 0, 2, 2, 1, 1, 2, 2, dib.data() + offset,
                reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
  // Destination (x, y) takes image pixel (1 + x, 2 + y), because rows 1 and 2 from the bottom of a
  // 5-row image are rows 3 and 2 from the top.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(dest.At(x, y), expected[(2 + y) * 5 + 1 + x]) << x << "," << y;
}

TEST(StretchDIBits, DestinationIsClippedAndMirroredByNegativeExtents) {
  const Form form{"32 bits", 32, BI_RGB, true, {}};
  std::vector<uint32_t> expected;
  size_t offset = 0;
  std::vector<uint8_t> dib = MakeDib(form, 2, 2, &expected, &offset);
  auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
  Section dest(3, 3);
  // Half of the picture lies left of the bitmap; the rest lands in column 0.
  StretchDIBits(dest.dc, -1, 0, 2, 2, 0, 0, 2, 2, dib.data() + offset, info, DIB_RGB_COLORS, SRCCOPY);
  // With the picture starting at x = -1, column 0 shows source column 1, so it gets expected[1] on
  // row 0 and expected[3] on row 1.
  EXPECT_EQ(dest.At(0, 0), expected[1]);
  EXPECT_EQ(dest.At(0, 1), expected[3]);
  // Column 1 lies past the 2-wide picture and keeps the value the section started with.
  EXPECT_EQ(dest.At(1, 0), 0x00ABCDEFu);
  // A negative destination width mirrors the picture left to right.
  StretchDIBits(dest.dc, 3, 1, -2, 2, 0, 0, 2, 2, dib.data() + offset, info, DIB_RGB_COLORS, SRCCOPY);
  // Starting at x = 3 with width -2 covers columns 1 and 2 in reverse: column 1 gets source column
  // 1 and column 2 gets source column 0, with rows 1 and 2 taking source rows 0 and 1.
  EXPECT_EQ(dest.At(1, 1), expected[1]);
  EXPECT_EQ(dest.At(2, 1), expected[0]);
  EXPECT_EQ(dest.At(1, 2), expected[3]);
  EXPECT_EQ(dest.At(2, 2), expected[2]);
}

TEST(StretchDIBits, ShrinkingModesKeepDarkLightOrDroppedPixels) {
  // A 2 x 1 image, black and white, shrunk to one pixel.
  BITMAPINFO info{};
  // Height -1 makes the single row top-down; 2 pixels at 24 bits take 6 bytes, padded to 8.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // The first pixel is black and the second white, stored as blue, green, red.
  const uint8_t bits[8] = {0, 0, 0, 255, 255, 255, 0, 0};
  // The two pixels merge into one. COLORONCOLOR and BLACKONWHITE keep black, WHITEONBLACK keeps
  // white, and HALFTONE averages each channel to (0 + 255) / 2 = 127, which is 0x7F.
  struct Case { int mode; uint32_t want; } cases[] = {
      {COLORONCOLOR, 0x000000}, {BLACKONWHITE, 0x000000}, {WHITEONBLACK, 0xFFFFFF}, {HALFTONE, 0x7F7F7F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Section dest(1, 1);
    SetStretchBltMode(dest.dc, c.mode);
    StretchDIBits(dest.dc, 0, 0, 1, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(dest.At(0, 0), c.want);
  }
}

// HALFTONE from 24-bit pictures (the texture path) takes its means row by
// row; the result is the same as from the same colours in 32 bits, pixel for
// pixel, whether the picture shrinks, grows, mirrors, or reaches past the
// image or the bitmap.
TEST(StretchDIBits, HalftoneMeansOf24BitPicturesMatchThoseOf32Bits) {
  struct Case {
    const char* what;
    int xDest, yDest, destW, destH, xSrc, ySrc, srcW, srcH;
  } cases[] = {
      {"shrunk a little", 0, 0, 20, 15, 0, 0, 37, 23},
      {"shrunk a lot", 0, 0, 3, 2, 0, 0, 37, 23},
      {"grown", 0, 0, 20, 15, 0, 0, 5, 4},
      {"narrowed and heightened", 0, 0, 7, 15, 0, 0, 37, 3},
      {"mirrored by the destination", 19, 14, -20, -15, 0, 0, 37, 23},
      {"mirrored by the source", 0, 0, 20, 15, 36, 22, -37, -23},
      {"part of the source outside the image", 0, 0, 20, 15, 30, 5, 20, 23},
      {"part of the destination outside the bitmap", -5, -3, 20, 15, 0, 0, 37, 23},
      {"a part onto a part", 2, 1, 9, 7, 3, 2, 20, 10},
  };
  for (bool topDown : {false, true}) {
    const Form form24{"24 bits", 24, BI_RGB, topDown, {}};
    const Form form32{"32 bits", 32, BI_RGB, topDown, {}};
    std::vector<uint32_t> colours;
    size_t offset24 = 0, offset32 = 0;
    // Both DIBs come from the same colour numbers, so the second MakeDib call writes the same
    // values into colours, and any difference between the two sections comes from the 24-bit path.
    std::vector<uint8_t> dib24 = MakeDib(form24, 37, 23, &colours, &offset24);
    std::vector<uint8_t> dib32 = MakeDib(form32, 37, 23, &colours, &offset32);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (topDown ? ", top-down" : ", bottom-up"));
      // Both sections are 20 × 15; a pixel still at 0x00ABCDEF after the call counts as not drawn.
      Section from24(20, 15), from32(20, 15);
      for (Section* dest : {&from24, &from32}) SetStretchBltMode(dest->dc, HALFTONE);
      StretchDIBits(from24.dc, c.xDest, c.yDest, c.destW, c.destH, c.xSrc, c.ySrc, c.srcW, c.srcH,
                    dib24.data() + offset24, reinterpret_cast<BITMAPINFO*>(dib24.data()), DIB_RGB_COLORS, SRCCOPY);
      StretchDIBits(from32.dc, c.xDest, c.yDest, c.destW, c.destH, c.xSrc, c.ySrc, c.srcW, c.srcH,
                    dib32.data() + offset32, reinterpret_cast<BITMAPINFO*>(dib32.data()), DIB_RGB_COLORS, SRCCOPY);
      int drawn = 0;
      for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x) {
          // ASSERT ends the test at the first mismatch rather than logging up to 300 failures for
          // one case.
          ASSERT_EQ(from24.At(x, y), from32.At(x, y)) << "at " << x << "," << y;
          drawn += from24.At(x, y) != 0x00ABCDEFu;
        }
      }
      EXPECT_GT(drawn, 0) << "the picture reached the bitmap";
    }
  }
}

// Masks no encoder writes still draw, and end: an empty field reads 0, a
// field of one bit is 0 or 255, one of 32 bits keeps its top 8.
TEST(StretchDIBits, OddBitFieldMasksDrawAChannelEach) {
  // Only the first bits / 8 bytes of pixel are copied into the row.
  struct Case {
    const char* what;
    WORD bits;
    DWORD masks[3];
    uint32_t pixel;
    uint32_t want;
  } cases[] = {
      {"no red bits", 16, {0, 0x07E0, 0x001F}, 0xFFFF, 0x0000FFFF},
      {"no bits at all", 32, {0, 0, 0}, 0xFFFFFFFF, 0},
      {"one bit each", 16, {0x8000, 0x0400, 0x0001}, 0x8001, 0x00FF00FF},
      {"a 32-bit red", 32, {0xFFFFFFFF, 0, 0}, 0xAB000000, 0x00AB0000},
      {"fields past a 16-bit pixel", 16, {0xFFFF0000, 0x0000FF00, 0x000000FF}, 0x1234, 0x00001234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Section dest(1, 1);
    // Header, 12 bytes of masks, then one 4-byte row, which is enough for a single 16- or 32-bit
    // pixel.
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 12 + 4, 0);
    // A positive height of 1 gives a bottom-up image of one row.
    BITMAPINFOHEADER header = {sizeof(BITMAPINFOHEADER), 1, 1, 1, c.bits, BI_BITFIELDS, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &header, sizeof header);
    std::memcpy(dib.data() + sizeof header, c.masks, 12);
    // In the last case the red mask lies wholly above a 16-bit pixel, so red reads 0, while green
    // and blue take 0x12 and 0x34. In the one-bit case, 0x8001 sets the red and blue bits only,
    // giving 0x00FF00FF.
    std::memcpy(dib.data() + sizeof header + 12, &c.pixel, c.bits / 8);
    EXPECT_EQ(StretchDIBits(dest.dc, 0, 0, 1, 1, 0, 0, 1, 1, dib.data() + sizeof header + 12,
                            reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(dest.At(0, 0), c.want);
  }
}

TEST(StretchDIBits, RefusesWhatItCannotRead) {
  Section dest(2, 2);
  uint8_t bits[16] = {};
  BITMAPINFO info{};
  // This header is the starting point; each case below changes its bit count, compression and
  // header size.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  struct Case { const char* what; WORD bitCount; DWORD compression; DWORD size; UINT usage; HDC dc; } cases[] = {
      {"run-length rows", 8, BI_RLE8, 40, DIB_RGB_COLORS, dest.dc},
      {"2 bits a pixel", 2, BI_RGB, 40, DIB_RGB_COLORS, dest.dc},
      {"short header", 24, BI_RGB, 12, DIB_RGB_COLORS, dest.dc},
      {"palette indices", 8, BI_RGB, 40, DIB_PAL_COLORS, dest.dc},
      {"stale context", 24, BI_RGB, 40, DIB_RGB_COLORS, reinterpret_cast<HDC>(0x7777)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info.bmiHeader.biBitCount = c.bitCount;
    info.bmiHeader.biCompression = c.compression;
    info.bmiHeader.biSize = c.size;
    // Every refused call returns 0 and leaves pixel (0, 0) at the value the section started with.
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, &info, c.usage, SRCCOPY), 0);
    EXPECT_EQ(dest.At(0, 0), 0x00ABCDEFu);
  }
  // After the loop the header holds the last case's valid 24-bit values, so only the null bits
  // pointer can make this call fail.
  EXPECT_EQ(StretchDIBits(dest.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  // Extents no picture has are refused, not drawn.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(dest.dc, 0, 0, INT32_MAX, INT32_MAX, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(dest.dc, 0, 0, 2, 2, 0, 0, INT32_MIN, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(dest.At(1, 1), 0x00ABCDEFu);
  // PatBlt accepts extents whose sum with the origin overflows a plain range and fills only the
  // part inside the section; -1000000000 + INT32_MAX still covers the whole 2 × 2 bitmap.
  EXPECT_TRUE(PatBlt(dest.dc, -1000000000, -1000000000, INT32_MAX, INT32_MAX, BLACKNESS));
  // Starting at (1, 1), only the bottom-right pixel turns white, so (0, 0) stays black from the
  // call before.
  EXPECT_TRUE(PatBlt(dest.dc, 1, 1, INT32_MAX, INT32_MAX, WHITENESS));
  EXPECT_EQ(dest.At(0, 0), 0u);
  EXPECT_EQ(dest.At(1, 1), 0x00FFFFFFu);
}

}  // namespace
