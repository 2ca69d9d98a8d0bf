/*
 * Finds the pixel buffers that a device context's drawing lands in, and its clip box.
 * ResolveTargets uses the memory bitmap, or the window targets from the window glue, then narrows
 * each target's clip by the context's own clip rectangle moved into target coordinates. DcClipBox
 * reads that result back in context coordinates, and IntersectClipRect only ever narrows the
 * stored rectangle.
 */
#include "draw_target.h"

#include <algorithm>

#include "gdi_objects.h"

namespace platform::gdi {

// Touching edges count as empty: {0,0,10,10} and {10,0,20,10} give left 10 = right 10, so the
// result is the zero rectangle.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = r;
  return true;
}

namespace {

// The memory context's bitmap, when it has one.
void ResolveBitmapTarget(const Dc& dc, std::vector<Target>* targets) {
  auto object = FindObject(dc.bitmap, OBJ_BITMAP);
  if (object == nullptr || object->bitmap.bits == nullptr) return;
  const Bitmap& b = object->bitmap;
  Target t;
  if (b.topDown) {
    t.top = b.bits;
    t.rowStep = b.width;
  } else {
    // Bottom-up rows store the top row last; at width 4 and height 3, top is bits + 8 and rowStep
    // is -4.
    t.top = b.bits + static_cast<ptrdiff_t>(b.height - 1) * b.width;
    t.rowStep = -static_cast<ptrdiff_t>(b.width);
  }
  t.clip = RECT{0, 0, b.width, b.height};
  targets->push_back(t);
}

}  // namespace

std::vector<Target> ResolveTargets(const Dc& dc) {
  std::vector<Target> targets;
  if (dc.kind == DcKind::kMemory) {
    ResolveBitmapTarget(dc, &targets);
  } else {
    ResolveWindowTargets(dc, &targets);
  }
  if (dc.clipped) {
    for (Target& t : targets) {
      // The stored clip is in context coordinates, and adding (dx, dy) moves it onto the target;
      // an empty result still leaves a zero clip, so nothing is drawn.
      RECT limit{dc.clipRect.left + t.dx, dc.clipRect.top + t.dy, dc.clipRect.right + t.dx, dc.clipRect.bottom + t.dy};
      Intersect(t.clip, limit, &t.clip);
    }
  }
  return targets;
}

bool DcClipBox(const Dc& dc, RECT* box) {
  // The screen context answers from the screen size alone, without resolving its targets.
  if (dc.kind == DcKind::kScreen) {
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    *box = RECT{0, 0, width, height};
    if (dc.clipped) return Intersect(*box, dc.clipRect, box);
    return width > 0 && height > 0;
  }
  std::vector<Target> targets = ResolveTargets(dc);
  if (targets.empty()) {
    *box = RECT{0, 0, 0, 0};
    return false;
  }
  // Only the first target decides the box.
  const Target& t = targets.front();
  *box = RECT{t.clip.left - t.dx, t.clip.top - t.dy, t.clip.right - t.dx, t.clip.bottom - t.dy};
  return box->left < box->right && box->top < box->bottom;
}

}  // namespace platform::gdi

int GetClipBox(HDC handle, LPRECT rect) {
  auto dc = platform::gdi::FindDc(handle);
  if (dc == nullptr || rect == nullptr) return ERROR;
  return platform::gdi::DcClipBox(*dc, rect) ? SIMPLEREGION : NULLREGION;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = platform::gdi::FindDc(handle);
  if (dc == nullptr) return ERROR;
  RECT limit{left, top, right, bottom};
  if (dc->clipped) platform::gdi::Intersect(dc->clipRect, limit, &limit);
  // An inverted rectangle collapses to zero width or height at its left or top, so right 5 with
  // left 10 becomes right 10, and the clip stays empty.
  if (limit.right < limit.left) limit.right = limit.left;
  if (limit.bottom < limit.top) limit.bottom = limit.top;
  dc->clipped = true;
  dc->clipRect = limit;
  RECT box;
  return platform::gdi::DcClipBox(*dc, &box) ? SIMPLEREGION : NULLREGION;
}
