#include "host/banner.h"

#include <algorithm>

#include "package/content_package.h"

namespace {

// One line, left-aligned, '&' shown as it is.
constexpr UINT kBannerFormat = DT_NOPREFIX | DT_EXTERNALLEADING | DT_SINGLELINE;

// The desktop's default font (a device context's own) at `scale` times its
// height; null at 1, where the device context's own font serves untouched.
// Made for each use: the layer keeps the rendered face, so this is cheap,
// and no banner holds a GDI object.
HFONT ScaledFont(int scale) {
  if (scale <= 1) return nullptr;
  LOGFONTA font{};
  if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font) != sizeof font) return nullptr;
  font.lfHeight *= scale;
  return CreateFontIndirectA(&font);
}

}  // namespace

BOOL BannerShown(const Banner& banner) { return banner.bannerText[0] != '\0'; }

int BannerScale(int screenHeight) { return std::max(1, (screenHeight + 540) / 1080); }

void MeasureBanner(Banner& banner, int screenWidth, int screenHeight) {
  banner.bannerScale = BannerScale(screenHeight);
  RECT text;
  SetRectEmpty(&text);
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  // The desktop's default font measures the text, as the screen's default
  // font, at the same factor, draws it.
  HFONT font = ScaledFont(banner.bannerScale);
  HGDIOBJ kept = font != nullptr ? SelectObject(dc, font) : nullptr;
  banner.bannerHeight =
      DrawTextA(dc, banner.bannerText, BannerLength(banner.bannerText), &text, DT_CALCRECT | DT_NOCLIP | kBannerFormat);
  if (font != nullptr) {
    SelectObject(dc, kept);
    DeleteObject(font);
  }
  ReleaseDC(desktop, dc);
  banner.bannerSpan = text.right + screenWidth;
}

void StepBanner(Banner& banner, const RECT& screenRect) {
  if (banner.bannerSpan == 0) return;  // a preview shows no banner
  int screenWidth = screenRect.right - screenRect.left, stripTop = screenRect.bottom;
  int step = kBannerStep * banner.bannerScale;
  HDC dc = GetDC(nullptr);
  HFONT font = ScaledFont(banner.bannerScale);
  HGDIOBJ kept = font != nullptr ? SelectObject(dc, font) : nullptr;
  // The screen's device context covers every monitor: the banner keeps to
  // its own screen's strip.
  IntersectClipRect(dc, screenRect.left, stripTop, screenRect.right, stripTop + banner.bannerHeight);
  banner.bannerOffset -= step;
  if (banner.bannerOffset < -banner.bannerSpan) {
    // The text's right end has left the screen: clear the strip and start
    // again just outside the right edge.
    banner.bannerOffset = 0;
    PatBlt(dc, screenRect.left, stripTop, screenWidth, banner.bannerHeight, BLACKNESS);
  }
  RECT at{screenRect.right + banner.bannerOffset, stripTop, screenRect.right, stripTop + banner.bannerHeight};
  // The background mode stays opaque: each character cell is painted black
  // behind the white text, over the text drawn a tick before.
  COLORREF oldBackground = SetBkColor(dc, RGB(0, 0, 0));
  COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, banner.bannerText, BannerLength(banner.bannerText), &at, kBannerFormat);
  // The cell ends where the text ends: the step behind it still holds the
  // right end of the text a tick ago, which would smear the last character
  // across the strip.
  int behind = at.left + (banner.bannerSpan - screenWidth);
  if (behind < screenRect.right)
    PatBlt(dc, behind, stripTop, std::min(step, screenRect.right - behind), banner.bannerHeight, BLACKNESS);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBackground);
  if (font != nullptr) {
    SelectObject(dc, kept);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
}
