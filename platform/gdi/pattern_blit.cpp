// Fills: PatBlt with the selected brush or a fixed colour, FillRect, and
// single pixels.
#include <algorithm>
#include <vector>

#include "draw_target.h"
#include "gdi_objects.h"

namespace platform::gdi {
namespace {

// The rectangle of a position and extents of either sign, kept inside 32
// bits whatever the caller passes.
RECT Normalised(int x, int y, int width, int height) {
  // Coordinates are limited to half the 32-bit range so that extents computed later as right −
  // left cannot overflow.
  auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  // The sums are made in 64 bits; x 10 with width −4 gives left 10 and right 6, which the swaps
  // below turn into 6..10.
  RECT r{clamp(x), clamp(y), clamp(int64_t{x} + width), clamp(int64_t{y} + height)};
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

void Fill(const Dc& dc, const RECT& area, uint32_t pixel) {
  DrawInto(dc, area, [pixel](const Target& t, const RECT& r) {
    // Each row of the rectangle DrawInto hands over is filled in one run.
    for (int y = r.top; y < r.bottom; ++y) std::fill(&t.At(r.left, y), &t.At(r.left, y) + (r.right - r.left), pixel);
  });
}

void Xor(const Dc& dc, const RECT& area, uint32_t mask) {
  DrawInto(dc, area, [mask](const Target& t, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) t.At(x, y) = (t.At(x, y) ^ mask) & 0x00FFFFFF;
  });
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return FALSE;
  RECT area = Normalised(x, y, width, height);
  COLORREF brush = 0;
  // A hollow or stale brush leaves hasBrush false; PATCOPY and PATINVERT then draw nothing yet
  // still return TRUE.
  bool hasBrush = BrushColor(static_cast<HBRUSH>(dc->brush), &brush);
  switch (rop) {
    case BLACKNESS: Fill(*dc, area, 0); return TRUE;
    case WHITENESS: Fill(*dc, area, 0x00FFFFFF); return TRUE;
    case PATCOPY:
      if (hasBrush) Fill(*dc, area, PixelFromColor(brush));
      return TRUE;
    case DSTINVERT: Xor(*dc, area, 0x00FFFFFF); return TRUE;
    case PATINVERT:
      if (hasBrush) Xor(*dc, area, PixelFromColor(brush));
      return TRUE;
    default:
      return FALSE;  // operations that need a source device context
  }
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  auto dc = FindDc(handle);
  COLORREF color = 0;
  if (dc == nullptr || rect == nullptr) return 0;
  if (!BrushColor(brush, &color)) return 1;  // a hollow brush paints nothing
  // An empty or inverted rectangle draws nothing but still returns success.
  if (rect->left < rect->right && rect->top < rect->bottom) Fill(*dc, *rect, PixelFromColor(color));
  return 1;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return CLR_INVALID;
  bool drawn = false;
  DrawInto(*dc, RECT{x, y, x + 1, y + 1}, [&](const Target& t, const RECT& r) {
    t.At(r.left, r.top) = PixelFromColor(color);
    drawn = true;
  });
  // drawn stays false when DrawInto never calls back for the point, and CLR_INVALID is returned.
  return drawn ? (color & 0x00FFFFFF) : CLR_INVALID;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return CLR_INVALID;
  // The point is shifted by each target's offset and read from the first target whose clip
  // contains it.
  for (const Target& t : ResolveTargets(*dc)) {
    int tx = x + t.dx, ty = y + t.dy;
    if (tx >= t.clip.left && tx < t.clip.right && ty >= t.clip.top && ty < t.clip.bottom)
      return ColorFromPixel(t.At(tx, ty));
  }
  return CLR_INVALID;
}
