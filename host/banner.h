// The banner: the package's text line that scrolls from right to left along
// the bottom of each screen of the full-screen saver, 4 pixels every 200 ms, in white on
// black, in the desktop's default font. It is drawn straight onto the
// screen, into the strip the scene window leaves free below itself.
#pragma once

#include "package/package_layout.h"
#include "win32.h"

// One saver screen's banner.
struct Banner {
  // The package's banner area. The text ends at its first NUL, or at the
  // area's end when it holds none; a NUL first byte means no banner.
  char bannerText[kBannerSize] = {};
  // Height of the banner line in pixels (0 until measured).
  int bannerHeight = 0;
  // Text width plus screen width: the distance of one pass (0 in preview,
  // where the banner is never measured and draws nothing).
  int bannerSpan = 0;
  // How far the text has moved left from the screen's right edge, 0 or
  // negative; the first tick starts a pass.
  int bannerOffset = -30000;
};

constexpr UINT_PTR kBannerTimer = 55;
constexpr UINT kBannerInterval = 200;
constexpr int kBannerStep = 4;

BOOL BannerShown(const Banner& banner);

// Measures the text with the desktop's default font: sets bannerHeight and
// bannerSpan for a screen `screenWidth` pixels wide.
void MeasureBanner(Banner& banner, int screenWidth);

// One tick of the banner timer on the screen `screenRect` (screen
// coordinates; the strip lies below its bottom edge, as wide as it): moves
// the text 4 pixels left and draws it; a finished pass clears the strip and
// starts again at the right edge.
void StepBanner(Banner& banner, const RECT& screenRect);
