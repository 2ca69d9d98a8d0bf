// The saver screen: ScreenSaverProc (declared with the framework in
// host/saver_host.h), the saver's own procedure for the saver window. It
// lays the screen out: the scene window ("3DOpenGLWnd") fills it, shortened
// by one text line in full-screen mode when the package carries a banner,
// and the banner scrolls through the strip left free at the bottom.
//
// The full-screen saver window covers the whole display and holds a saver
// screen for each monitor, the primary's first: each its own scene window
// over its monitor and its own banner along that monitor's bottom edge. With
// one monitor the one screen is the primary screen the metrics give. When
// the display's monitors change (WM_DISPLAYCHANGE) the saver window follows
// the display and the screens are made, laid out again or dropped to match.
// A preview holds one screen, the host's window.
//
// The focus is the saver window's, so it rules every screen at once: all the
// scene windows go when the saver window loses the keyboard focus, and are
// built again a second after the focus comes back. Every message ends in
// SaverDefaultProc, which holds the close rules.
#pragma once

#include <vector>

#include "host/banner.h"
#include "host/photo_set.h"
#include "host/saver_host.h"
#include "win32.h"

// One monitor's saver screen (or the preview's).
struct SaverScreen {
  // In the saver window's coordinates, which in full-screen mode are the
  // screen's (the saver window starts at the display's origin): left, top
  // and right the monitor's (0, 0 and the width for the primary screen and
  // in preview); bottom the scene window's bottom edge (the monitor's less
  // the banner line when a banner is shown).
  RECT screenRect{};
  // The height of the monitor (or the preview's window), banner line
  // included: the scene's textures are made for it.
  LONG screenHeight = 0;
  // The scene window while it exists.
  HWND sceneWindow = nullptr;
  Banner banner;
};

// A saver window's state, one record a window: made when the window is
// created, freed when it is destroyed, kept in the window's user data.
struct SaverScreens {
  // One a monitor, the primary's first; never empty once created.
  std::vector<SaverScreen> screens;
  // What starting the focus timer answered; 0 once it has ticked.
  UINT_PTR focusTimerSet = 0;
  // False from a focus loss until the focus timer ticks: a screen added
  // meanwhile gets its scene with the others at that tick.
  bool scenesShown = true;
  // The package's photo set, when it has one (host/photo_set.h).
  PhotoSet photoSet;
};

// The record of the saver window `window`; null before its creation has
// begun or after its destruction (and for a window that holds none).
SaverScreens* SaverScreensOf(HWND window);

constexpr UINT_PTR kFocusTimer = 7;
// The scene comes back this long after the focus.
constexpr UINT kFocusDelay = 1000;
