// StretchDIBits: a source rectangle of a device-independent bitmap scaled
// onto a destination rectangle. Destination pixel i of n takes source pixel
// i * m / n of m; with COLORONCOLOR (and whenever the image grows) that one
// pixel is copied and the rows and columns that shrinking drops are
// discarded. Shrinking in BLACKONWHITE keeps dark pixels (the dropped ones
// are ANDed in), WHITEONBLACK light ones (ORed), HALFTONE averages them.
//
// The source rectangle is in the image's own row order, as on the platform:
// for a bottom-up image ySrc counts rows from the bottom.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dib_source.h"
#include "draw_target.h"

namespace platform::gdi {
namespace {

// The source span [first, last) for destination pixel i of n over m.
struct Span {
  int first;
  int last;
};

Span SpanOf(int i, int n, int m, bool mirror) {
  int first = static_cast<int>(int64_t{i} * m / n);
  int last = std::max(first + 1, static_cast<int>(int64_t{i + 1} * m / n));
  return mirror ? Span{m - last, m - first} : Span{first, last};
}

// Extents beyond this are refused rather than drawn: no screen or texture
// comes near it, and the arithmetic stays inside 32 bits.
constexpr int kMostExtent = 1 << 24;

uint32_t Combine(const DibSource& src, const Span& xs, const Span& ys, int x0, int y0, int mode) {
  if (mode == COLORONCOLOR || (xs.last - xs.first == 1 && ys.last - ys.first == 1))
    return src.Pixel(x0 + xs.first, y0 + ys.first);
  uint32_t andAll = 0x00FFFFFF, orAll = 0, sum[3] = {0, 0, 0}, count = 0;
  for (int y = ys.first; y < ys.last; ++y) {
    for (int x = xs.first; x < xs.last; ++x) {
      uint32_t p = src.Pixel(x0 + x, y0 + y);
      andAll &= p;
      orAll |= p;
      sum[0] += p & 0xFF;
      sum[1] += (p >> 8) & 0xFF;
      sum[2] += (p >> 16) & 0xFF;
      ++count;
    }
  }
  if (mode == BLACKONWHITE) return andAll;
  if (mode == WHITEONBLACK) return orAll;
  return ((sum[2] / count) << 16) | ((sum[1] / count) << 8) | (sum[0] / count);
}

// HALFTONE copies of 24-bit pictures (every photograph on its way into a
// texture) take the same means as Combine, row by row: each source row
// needed by a destination row is added into per-column sums once, and each
// destination pixel then adds the sums of its columns. Reading every source
// pixel through Pixel() once per destination pixel it falls in was most of
// a picture's loading time.
class ColumnSums {
 public:
  ColumnSums(const DibSource& src, int x0, int y0) : src_(src), x0_(x0), y0_(y0) {}

  // Sums columns [first, last) over the source rows ys.
  void Gather(const Span& ys, int first, int last) {
    first_ = first;
    // The bytes of a row, blue, green, red one pixel after another, line up
    // with the sums: one flat pass a row.
    size_t bytes = static_cast<size_t>(last - first) * 3;
    sums_.resize(bytes);
    uint32_t* sum = sums_.data();
    for (int y = ys.first; y < ys.last; ++y) {
      const uint8_t* p = src_.Row(y0_ + y) + static_cast<size_t>(x0_ + first) * 3;
      if (y == ys.first) {
        for (size_t i = 0; i < bytes; ++i) sum[i] = p[i];
      } else {
        for (size_t i = 0; i < bytes; ++i) sum[i] += p[i];
      }
    }
    rows_ = ys.last - ys.first;
  }

  // The mean of the gathered rows over the columns xs, as Combine gives it.
  uint32_t Mean(const Span& xs) {
    uint64_t sum[3] = {0, 0, 0};
    const uint32_t* column = sums_.data() + static_cast<size_t>(xs.first - first_) * 3;
    for (int x = xs.first; x < xs.last; ++x, column += 3) {
      sum[0] += column[0];
      sum[1] += column[1];
      sum[2] += column[2];
    }
    uint64_t count = uint64_t(xs.last - xs.first) * uint64_t(rows_);
    if (count == 1) return uint32_t((sum[2] << 16) | (sum[1] << 8) | sum[0]);
    if (count >= (uint64_t{1} << 24))
      return uint32_t(((sum[2] / count) << 16) | ((sum[1] / count) << 8) | (sum[0] / count));
    // Sums below 2^32 divide exactly by a multiplication with the count's
    // 64-bit reciprocal: a row has at most two counts, and three divisions
    // a pixel were the slowest part of the shrinking.
    if (count != reciprocalOf_) {
      reciprocalOf_ = count;
      reciprocal_ = UINT64_MAX / count + 1;
    }
    return (Quotient(sum[2]) << 16) | (Quotient(sum[1]) << 8) | Quotient(sum[0]);
  }

 private:
  uint32_t Quotient(uint64_t sum) const {
    return uint32_t((static_cast<unsigned __int128>(reciprocal_) * sum) >> 64);
  }

  const DibSource& src_;
  int x0_, y0_;
  uint64_t reciprocalOf_ = 0, reciprocal_ = 0;
  int first_ = 0, rows_ = 0;
  std::vector<uint32_t> sums_;
};

uint32_t ApplyRop(DWORD rop, uint32_t src, uint32_t dst) {
  switch (rop) {
    case SRCCOPY: return src;
    case NOTSRCCOPY: return ~src & 0x00FFFFFF;
    case SRCINVERT: return (src ^ dst) & 0x00FFFFFF;
    case SRCAND: return src & dst & 0x00FFFFFF;
    default: return (src | dst) & 0x00FFFFFF;  // SRCPAINT
  }
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

int StretchDIBits(HDC handle, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return 0;
  if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT || rop == PATINVERT)
    return PatBlt(handle, xDest, yDest, destWidth, destHeight, rop) ? (srcHeight == INT32_MIN ? 0 : std::abs(srcHeight)) : 0;
  if (rop != SRCCOPY && rop != NOTSRCCOPY && rop != SRCINVERT && rop != SRCAND && rop != SRCPAINT)
    return 0;
  DibSource src;
  if (usage != DIB_RGB_COLORS || !src.Open(info, bits)) return 0;
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  for (int extent : {destWidth, destHeight, srcWidth, srcHeight, xDest, yDest, xSrc, ySrc})
    if (extent > kMostExtent || extent < -kMostExtent) return 0;

  // A negative extent on either side mirrors the picture along that axis.
  bool mirrorX = (destWidth < 0) != (srcWidth < 0);
  bool mirrorY = (destHeight < 0) != (srcHeight < 0);
  if (destWidth < 0) { xDest += destWidth; destWidth = -destWidth; }
  if (destHeight < 0) { yDest += destHeight; destHeight = -destHeight; }
  if (srcWidth < 0) { xSrc += srcWidth; srcWidth = -srcWidth; }
  if (srcHeight < 0) { ySrc += srcHeight; srcHeight = -srcHeight; }
  int srcTop = src.topDown() ? ySrc : src.height() - ySrc - srcHeight;

  int mode = dc->stretchMode;
  bool byColumnSums = mode == HALFTONE && rop == SRCCOPY && src.bitCount() == 24;
  RECT area{xDest, yDest, xDest + destWidth, yDest + destHeight};
  DrawInto(*dc, area, [&](const Target& t, const RECT& r) {
    // Source columns of the visible destination columns only; of those
    // inside the image, the first and last source column.
    std::vector<Span> columns(r.right - r.left);
    int first = INT32_MAX, last = INT32_MIN;
    for (int tx = r.left; tx < r.right; ++tx) {
      Span xs = SpanOf(tx - t.dx - xDest, destWidth, srcWidth, mirrorX);
      columns[tx - r.left] = xs;
      if (xSrc + xs.first < 0 || xSrc + xs.last > src.width()) continue;
      first = std::min(first, xs.first);
      last = std::max(last, xs.last);
    }
    ColumnSums sums(src, xSrc, srcTop);
    for (int ty = r.top; ty < r.bottom; ++ty) {
      Span ys = SpanOf(ty - t.dy - yDest, destHeight, srcHeight, mirrorY);
      // Parts of the source rectangle outside the image leave the
      // destination as it was.
      if (srcTop + ys.first < 0 || srcTop + ys.last > src.height()) continue;
      if (byColumnSums && first < last) sums.Gather(ys, first, last);
      for (int tx = r.left; tx < r.right; ++tx) {
        Span xs = columns[tx - r.left];
        if (xSrc + xs.first < 0 || xSrc + xs.last > src.width()) continue;
        uint32_t& out = t.At(tx, ty);
        out = byColumnSums ? sums.Mean(xs) : ApplyRop(rop, Combine(src, xs, ys, xSrc, srcTop, mode), out);
      }
    }
  });
  return srcHeight;
}
