#include "scene/drawn_box.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSolidHalfEdge = 2.0;
constexpr double kNearestW = 1e-6;  // clip w at or below this: at or behind the viewer

}  // namespace

RECT SolidWindowBox() {
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const RECT whole{viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
  double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
  for (int corner = 0; corner < 8; ++corner) {
    const double v[4] = {corner & 1 ? kSolidHalfEdge : -kSolidHalfEdge, corner & 2 ? kSolidHalfEdge : -kSolidHalfEdge,
                         corner & 4 ? kSolidHalfEdge : -kSolidHalfEdge, 1.0};
    double eye[4], clip[4];
    for (int row = 0; row < 4; ++row)  // column-major, as GL keeps them
      eye[row] = modelview[row] * v[0] + modelview[4 + row] * v[1] + modelview[8 + row] * v[2] + modelview[12 + row];
    for (int row = 0; row < 4; ++row)
      clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                  projection[12 + row] * eye[3];
    if (clip[3] <= kNearestW) return whole;
    double x = viewport[0] + (clip[0] / clip[3] + 1.0) * viewport[2] / 2.0;
    double y = viewport[1] + (clip[1] / clip[3] + 1.0) * viewport[3] / 2.0;
    left = std::min(left, x), right = std::max(right, x);
    bottom = std::min(bottom, y), top = std::max(top, y);
  }
  // Clamped to the viewport before the conversion, so no projected value
  // overflows a LONG.
  auto across = [&](double x) { return std::clamp(x, double(whole.left), double(whole.right)); };
  auto up = [&](double y) { return std::clamp(y, double(whole.top), double(whole.bottom)); };
  RECT box{LONG(std::floor(across(left))) - 1, LONG(std::floor(up(bottom))) - 1, LONG(std::ceil(across(right))) + 1,
           LONG(std::ceil(up(top))) + 1};
  RECT inside{};
  IntersectRect(&inside, &box, &whole);
  return inside;
}

void HintChangedBox(Scene& scene, const RECT& drawn) {
  RECT changed = drawn;
  bool known = !IsRectEmpty(&scene.drawnBox);
  if (known) UnionRect(&changed, &drawn, &scene.drawnBox);
  scene.drawnBox = drawn;
  // Through void (*)(), the type that stands for any function.
  auto hint = reinterpret_cast<PFNGLADDSWAPHINTRECTWINPROC>(
      reinterpret_cast<void (*)()>(wglGetProcAddress("glAddSwapHintRectWIN")));
  if (!known || hint == nullptr) return;
  // Nothing drawn in either frame: there is nothing to show, but an empty
  // hint would show the whole frame; a pixel costs nothing.
  if (IsRectEmpty(&changed)) changed = RECT{0, 0, 1, 1};
  hint(changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top);
}
