// The banner: the package's text line that scrolls from right to left along
// the bottom of each screen of the full-screen saver, 4 pixels every 200 ms,
// in white on black, in the desktop's default font. It is drawn straight
// onto the screen, into the strip the scene window leaves free below itself.
//
// On a tall screen the banner grows by a whole factor k (BannerScale): the
// text k times the default font's height and the step 4k pixels, so that it
// reads the same and crosses the screen in the same time. k is 1 for every
// screen up to 1619 lines (2560x1440 shows the banner as ever), 2 at
// 3840x2160, 3 at 5K.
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
  // The factor k of the text's height and of the step (1 until measured).
  int bannerScale = 1;
  // How far the text has moved left from the screen's right edge, 0 or
  // negative; the first tick starts a pass.
  int bannerOffset = -30000;
};

constexpr UINT_PTR kBannerTimer = 55;
constexpr UINT kBannerInterval = 200;
constexpr int kBannerStep = 4;

BOOL BannerShown(const Banner& banner);

// The banner's factor k for a screen `screenHeight` pixels high:
// (screenHeight + 540) / 1080, at least 1.
int BannerScale(int screenHeight);

// Measures the text with the desktop's default font at the screen's factor:
// sets bannerScale, bannerHeight and bannerSpan for a screen `screenWidth`
// by `screenHeight` pixels.
void MeasureBanner(Banner& banner, int screenWidth, int screenHeight);

// One tick of the banner timer on the screen `screenRect` (screen
// coordinates; the strip lies below its bottom edge, as wide as it): moves
// the text 4k pixels left and draws it; a finished pass clears the strip and
// starts again at the right edge.
void StepBanner(Banner& banner, const RECT& screenRect);
