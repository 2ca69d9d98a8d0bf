// The classic raised look, drawn with the layer's GDI: a button face with a
// white top-left and a black bottom-right outer edge, light and grey inner
// edges; sunken edges are the same colours turned round.
#include "dialog_parts.h"

namespace platform {

void FillWithColor(HDC dc, const RECT& rect, int sysColor) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  FillRect(dc, &rect, GetSysColorBrush(sysColor));
}

namespace {

// Top and left lines in one colour, bottom and right in another, one pixel in.
void EdgePair(HDC dc, const RECT& r, int topLeft, int bottomRight) {
  FillWithColor(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillWithColor(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillWithColor(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillWithColor(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

}  // namespace

void DrawRaisedEdge(HDC dc, const RECT& rect) {
  EdgePair(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
  EdgePair(dc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

void DrawSunkenEdge(HDC dc, const RECT& rect) {
  EdgePair(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  EdgePair(dc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void DrawFrame(HDC dc, const RECT& rect, int sysColor) { EdgePair(dc, rect, sysColor, sysColor); }

void DrawFocusMark(HDC dc, const RECT& rect) {
  COLORREF black = GetSysColor(COLOR_WINDOWTEXT);
  for (LONG x = rect.left; x < rect.right; x += 2) {
    SetPixel(dc, x, rect.top, black);
    SetPixel(dc, x, rect.bottom - 1, black);
  }
  for (LONG y = rect.top; y < rect.bottom; y += 2) {
    SetPixel(dc, rect.left, y, black);
    SetPixel(dc, rect.right - 1, y, black);
  }
}

void DrawArrow(HDC dc, const RECT& rect, bool up) {
  int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const int rows = 4;
  for (int i = 0; i < rows; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    FillWithColor(dc, RECT{cx - i, y, cx + i + 1, y + 1}, COLOR_BTNTEXT);
  }
}

}  // namespace platform

namespace platform {

HGDIOBJ PrepareControlText(HDC dc, HFONT font, bool enabled) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  return SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
}

}  // namespace platform
