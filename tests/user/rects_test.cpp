// The rectangle helpers the window system and the controls compute with:
// a rectangle holds its left and top edges but not its right and bottom
// ones, and one without area is empty wherever it lies.
#include <gtest/gtest.h>

#include <vector>

#include "win32.h"

namespace {

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

struct PairCase {
  const char* name;
  RECT a, b;
  BOOL intersects;
  RECT intersection;
  BOOL unionNotEmpty;
  RECT unionRect;
};

TEST(Rects, IntersectionAndUnion) {
  const std::vector<PairCase> cases = {
      {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 15}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 20, 15}},
      {"one inside the other", {0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}, TRUE, {0, 0, 10, 10}},
      {"edges touching", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 20, 10}},
      {"apart", {0, 0, 5, 5}, {8, 8, 9, 9}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 9, 9}},
      // An empty rectangle adds nothing to a union, wherever it lies.
      {"empty far away", {0, 0, 5, 5}, {100, 100, 100, 200}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 5, 5}},
      {"empty first", {50, 50, 40, 60}, {1, 2, 3, 4}, FALSE, {0, 0, 0, 0}, TRUE, {1, 2, 3, 4}},
      {"both empty", {0, 0, 0, 5}, {3, 3, 1, 1}, FALSE, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
      {"negative coordinates", {-10, -10, 0, 0}, {-5, -20, 5, -5}, TRUE, {-5, -10, 0, -5}, TRUE, {-10, -20, 5, 0}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    RECT out{7, 7, 7, 7};
    EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.intersects);
    EXPECT_TRUE(Same(out, c.intersection));
    out = RECT{7, 7, 7, 7};
    EXPECT_EQ(UnionRect(&out, &c.a, &c.b), c.unionNotEmpty);
    EXPECT_TRUE(Same(out, c.unionRect));
    // Either order gives the same.
    RECT swapped{};
    IntersectRect(&swapped, &c.b, &c.a);
    EXPECT_TRUE(Same(swapped, c.intersection));
    UnionRect(&swapped, &c.b, &c.a);
    EXPECT_TRUE(Same(swapped, c.unionRect));
  }
}

TEST(Rects, PointsInsideAndEmptiness) {
  RECT r{10, 20, 30, 40};
  EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));   // the top-left corner is inside
  EXPECT_TRUE(PtInRect(&r, POINT{29, 39}));
  EXPECT_FALSE(PtInRect(&r, POINT{30, 25}));  // the right edge is not
  EXPECT_FALSE(PtInRect(&r, POINT{15, 40}));  // nor the bottom one
  EXPECT_FALSE(PtInRect(&r, POINT{9, 25}));
  EXPECT_FALSE(IsRectEmpty(&r));
  RECT line{10, 20, 30, 20};
  EXPECT_TRUE(IsRectEmpty(&line));
  EXPECT_FALSE(PtInRect(&line, POINT{10, 20}));
  RECT inverted{30, 40, 10, 20};
  EXPECT_TRUE(IsRectEmpty(&inverted));
  EXPECT_TRUE(IsRectEmpty(nullptr));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
  EXPECT_TRUE(SetRectEmpty(&r));
  EXPECT_TRUE(Same(r, RECT{0, 0, 0, 0}));
}

TEST(Rects, MovingGrowingAndComparing) {
  RECT r{10, 20, 30, 40};
  EXPECT_TRUE(OffsetRect(&r, -15, 5));
  EXPECT_TRUE(Same(r, RECT{-5, 25, 15, 45}));
  EXPECT_TRUE(InflateRect(&r, 2, -3));
  EXPECT_TRUE(Same(r, RECT{-7, 28, 17, 42}));
  EXPECT_TRUE(InflateRect(&r, -20, 0));  // shrunk past itself: inverted, so empty
  EXPECT_TRUE(IsRectEmpty(&r));
  RECT a{1, 2, 3, 4};
  for (RECT other : {RECT{0, 2, 3, 4}, RECT{1, 0, 3, 4}, RECT{1, 2, 0, 4}, RECT{1, 2, 3, 0}}) {
    EXPECT_FALSE(EqualRect(&a, &other));
  }
  EXPECT_FALSE(EqualRect(&a, nullptr));
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
  EXPECT_FALSE(InflateRect(nullptr, 1, 1));
  RECT out{};
  EXPECT_FALSE(IntersectRect(&out, &a, nullptr));
  EXPECT_FALSE(UnionRect(nullptr, &a, &a));
}

}  // namespace
