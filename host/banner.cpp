#include "host/banner.h"

#include <algorithm>

#include "package/content_package.h"

namespace {

// One line, left-aligned, '&' shown as it is.
constexpr UINT kBannerFormat = DT_NOPREFIX | DT_EXTERNALLEADING | DT_SINGLELINE;

}  // namespace

BOOL BannerShown(const Banner& banner) { return banner.bannerText[0] != '\0'; }

void MeasureBanner(Banner& banner, int screenWidth) {
  RECT text;
  SetRectEmpty(&text);
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  // No font is selected: the desktop's default font measures the text, as
  // the screen's default font draws it.
  banner.bannerHeight =
      DrawTextA(dc, banner.bannerText, BannerLength(banner.bannerText), &text, DT_CALCRECT | DT_NOCLIP | kBannerFormat);
  ReleaseDC(desktop, dc);
  banner.bannerSpan = text.right + screenWidth;
}

void StepBanner(Banner& banner, const RECT& screenRect) {
  if (banner.bannerSpan == 0) return;  // a preview shows no banner
  int screenWidth = screenRect.right - screenRect.left, stripTop = screenRect.bottom;
  HDC dc = GetDC(nullptr);
  // The screen's device context covers every monitor: the banner keeps to
  // its own screen's strip.
  IntersectClipRect(dc, screenRect.left, stripTop, screenRect.right, stripTop + banner.bannerHeight);
  banner.bannerOffset -= kBannerStep;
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
    PatBlt(dc, behind, stripTop, std::min(kBannerStep, screenRect.right - behind), banner.bannerHeight, BLACKNESS);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBackground);
  ReleaseDC(nullptr, dc);
}
