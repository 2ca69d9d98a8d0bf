// The saver's icon (declared as "SSAVERICON" beside the settings dialog): a
// cube seen from above one corner, its three visible faces in the gold, teal
// and night blue of a picture solid, and a white glint at the top right. Drawn by the compiler at 32 by 32,
// each pixel the average of 4 by 4 samples, so the edges are smooth.
#include <array>
#include <cstdint>

#include "settings/settings_dialogs.h"

namespace {

constexpr int kEdge = kSaverIconEdge;
constexpr int kSamples = 4;

struct Point {
  double x, y;
};

// Whether `p` lies inside the convex quadrilateral a-b-c-d (either winding).
constexpr bool Inside(Point p, Point a, Point b, Point c, Point d) {
  const Point corners[4] = {a, b, c, d};
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    Point from = corners[i], to = corners[(i + 1) % 4];
    double cross = (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
    if (cross > 0) anyPositive = true;
    if (cross < 0) anyNegative = true;
  }
  return !(anyPositive && anyNegative);
}

struct Rgba {
  double r, g, b, a;
};

// The colour at a sample point: the glint over the cube over nothing.
constexpr Rgba Sample(Point p) {
  // The glint: a four-pointed star, thin arms around (26, 6).
  double dx = p.x - 26.0, dy = p.y - 6.0;
  double ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if ((ax < 0.9 && ay < 5.5) || (ay < 0.9 && ax < 5.5) || ax + ay < 2.2) return {255, 255, 255, 255};

  const Point top{16, 2}, upperLeft{3, 9.5}, upperRight{29, 9.5}, centre{16, 17};
  const Point lowerLeft{3, 23.5}, lowerRight{29, 23.5}, bottom{16, 30.5};
  if (Inside(p, top, upperRight, centre, upperLeft)) return {242, 201, 76, 255};
  if (Inside(p, upperLeft, centre, bottom, lowerLeft)) return {46, 150, 160, 255};
  if (Inside(p, centre, upperRight, lowerRight, bottom)) return {27, 48, 107, 255};
  return {0, 0, 0, 0};
}

constexpr std::array<uint32_t, kEdge * kEdge> DrawIcon() {
  std::array<uint32_t, kEdge * kEdge> pixels{};
  for (int y = 0; y < kEdge; ++y) {
    for (int x = 0; x < kEdge; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Rgba s = Sample({x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples});
          // Colours are summed weighted by coverage, so a half-covered
          // edge pixel keeps the face's colour at half opacity.
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      }
      uint32_t alpha = static_cast<uint32_t>(a / (kSamples * kSamples) + 0.5);
      uint32_t red = a > 0 ? static_cast<uint32_t>(r / a + 0.5) : 0;
      uint32_t green = a > 0 ? static_cast<uint32_t>(g / a + 0.5) : 0;
      uint32_t blue = a > 0 ? static_cast<uint32_t>(b / a + 0.5) : 0;
      pixels[static_cast<size_t>(y * kEdge + x)] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  }
  return pixels;
}

constexpr std::array<uint32_t, kEdge * kEdge> kIconPixels = DrawIcon();

}  // namespace

extern const uint32_t* const saverIconPixels = kIconPixels.data();
