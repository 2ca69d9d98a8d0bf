/*
 * Keeps the pixel formats the display offers, a process-wide map from window to chosen format, and
 * the Win32 pixel-format calls built on them. Format numbers are 1-based indices into
 * OfferedFormats(), which is rebuilt on every call, so a number's bits are read from whatever list
 * the display offers at that moment. Memory device contexts keep their format on their own DC
 * record. Window DCs go through the map, which drops entries of destroyed windows on lookup and in
 * ForgetDeadWindows.
 */
#include "pixel_format.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/device_context.h"
#include "platform/display_format.h"
#include "win32/user.h"

namespace platform::wgl {
namespace {

// Built on first use and keyed by window handle, so a destroyed window keeps its entry until
// IsWindow reports it gone.
std::map<HWND, int>& WindowFormats() {
  static std::map<HWND, int> formats;
  return formats;
}

PIXELFORMATDESCRIPTOR Format(DWORD flags, BYTE colorBits, BYTE depth, BYTE stencil) {
  PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = flags;
  f.iPixelType = PFD_TYPE_RGBA;
  f.cColorBits = colorBits;
  if (colorBits == 8) {
    // 3-3-2: red in the low bits, blue in the high ones.
    f.cRedBits = 3, f.cRedShift = 0, f.cGreenBits = 3, f.cGreenShift = 3, f.cBlueBits = 2, f.cBlueShift = 6;
  } else {
    // True colour: blue in the low byte, then green and red, with alpha in the high byte of a
    // 32-bit pixel.
    f.cRedBits = 8, f.cRedShift = 16, f.cGreenBits = 8, f.cGreenShift = 8, f.cBlueBits = 8, f.cBlueShift = 0;
    f.cAlphaBits = 8, f.cAlphaShift = 24;
  }
  f.cDepthBits = depth;
  f.cStencilBits = stencil;
  f.iLayerType = PFD_MAIN_PLANE;
  return f;
}

}  // namespace

std::vector<PIXELFORMATDESCRIPTOR> OfferedFormats() {
  const DWORD gl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  // A palettised display gets only 8-bit formats flagged as needing a palette. In both lists the
  // first two are double-buffered and the third supports GDI drawing instead.
  if (gdi::DisplayIsPalettised()) {
    DWORD palette = gl | PFD_NEED_PALETTE;
    return {Format(palette | PFD_DOUBLEBUFFER, 8, 16, 0), Format(palette | PFD_DOUBLEBUFFER, 8, 24, 8),
            Format(palette | PFD_SUPPORT_GDI, 8, 16, 0)};
  }
  return {Format(gl | PFD_DOUBLEBUFFER, 32, 24, 8), Format(gl | PFD_DOUBLEBUFFER, 32, 16, 0),
          Format(gl | PFD_SUPPORT_GDI, 32, 24, 8)};
}

HWND WindowOfDc(HDC dc) {
  auto found = gdi::FindDc(dc);
  return found != nullptr && found->kind == gdi::DcKind::kWindow ? found->window : nullptr;
}

int WindowPixelFormat(HWND window) {
  auto found = WindowFormats().find(window);
  if (found == WindowFormats().end()) return 0;
  if (!IsWindow(window)) {
    WindowFormats().erase(found);
    return 0;
  }
  return found->second;
}

bool WindowBufferBits(HWND window, BufferBits* bits) {
  int format = WindowPixelFormat(window);
  std::vector<PIXELFORMATDESCRIPTOR> formats = OfferedFormats();
  // Example: format 2 on a true-colour display gives depth 16 and stencil 0. Format 0 (none set)
  // or a number past the list fails.
  if (format < 1 || format > static_cast<int>(formats.size())) return false;
  *bits = BufferBits{formats[format - 1].cDepthBits, formats[format - 1].cStencilBits};
  return true;
}

void ForgetDeadWindows() {
  // erase returns the next iterator, so the walk stays valid while entries go.
  for (auto it = WindowFormats().begin(); it != WindowFormats().end();)
    it = IsWindow(it->first) ? std::next(it) : WindowFormats().erase(it);
}

}  // namespace platform::wgl

using namespace platform::wgl;

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted) {
  if (platform::gdi::FindDc(dc) == nullptr || wanted == nullptr) return 0;
  std::vector<PIXELFORMATDESCRIPTOR> formats = OfferedFormats();
  const DWORD required =
      wanted->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
  int best = 0;
  long bestScore = 0;
  for (size_t i = 0; i < formats.size(); ++i) {
    const PIXELFORMATDESCRIPTOR& f = formats[i];
    // A format must carry every window, bitmap, GDI and OpenGL flag the caller asked for; other
    // flags only affect the score.
    if ((f.dwFlags & required) != required || f.iPixelType != wanted->iPixelType) continue;
    // Lower is better: a buffering mismatch weighs most, then missing colour
    // or depth bits, then bits beyond what was asked.
    long score = 0;
    if (!(wanted->dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
        (f.dwFlags & PFD_DOUBLEBUFFER) != (wanted->dwFlags & PFD_DOUBLEBUFFER))
      score += 100000;
    int colorGap = f.cColorBits - wanted->cColorBits;
    // Example: asking 24 colour bits of a 32-bit format costs 8 * 10 = 80, while asking 32 of an
    // 8-bit one costs 24 * 1000.
    score += colorGap < 0 ? -colorGap * 1000 : colorGap * 10;
    if (!(wanted->dwFlags & PFD_DEPTH_DONTCARE)) {
      int depthGap = f.cDepthBits - wanted->cDepthBits;
      score += depthGap < 0 ? -depthGap * 1000 : depthGap;
    }
    int stencilGap = f.cStencilBits - wanted->cStencilBits;
    score += stencilGap < 0 ? -stencilGap * 1000 : stencilGap;
    // Strict less-than keeps the earliest format on a tie, and best stays 0 when no format passes
    // the filter.
    if (best == 0 || score < bestScore) {
      best = static_cast<int>(i) + 1;
      bestScore = score;
    }
  }
  return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* wanted) {
  auto found = platform::gdi::FindDc(dc);
  // Only the number is checked against the current list; the descriptor passed in is not
  // consulted.
  if (found == nullptr || format < 1 || format > static_cast<int>(OfferedFormats().size())) return FALSE;
  // A memory DC may change its format any number of times; only windows keep their first.
  if (found->kind == platform::gdi::DcKind::kMemory) {
    found->pixelFormat = format;
    return TRUE;
  }
  HWND window = WindowOfDc(dc);
  if (window == nullptr) return FALSE;
  // A window's format is set once; setting the same one again is harmless.
  int existing = WindowPixelFormat(window);
  if (existing != 0) return existing == format ? TRUE : FALSE;
  // Entries of destroyed windows are swept here, the one place the map grows.
  ForgetDeadWindows();
  WindowFormats()[window] = format;
  return TRUE;
}

int GetPixelFormat(HDC dc) {
  auto found = platform::gdi::FindDc(dc);
  if (found == nullptr) return 0;
  if (found->kind == platform::gdi::DcKind::kMemory) return found->pixelFormat;
  HWND window = WindowOfDc(dc);
  return window != nullptr ? WindowPixelFormat(window) : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR out) {
  if (platform::gdi::FindDc(dc) == nullptr) return 0;
  std::vector<PIXELFORMATDESCRIPTOR> formats = OfferedFormats();
  int count = static_cast<int>(formats.size());
  // A null descriptor asks only for the count; on success the count is returned as well.
  if (out == nullptr) return count;
  // The buffer must hold a whole descriptor; a smaller one gets 0 and nothing is written.
  if (format < 1 || format > count || size < sizeof(PIXELFORMATDESCRIPTOR)) return 0;
  *out = formats[format - 1];
  return count;
}
