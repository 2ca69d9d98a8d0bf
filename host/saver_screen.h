// The saver screen: ScreenSaverProc (declared with the framework in
// host/saver_host.h), the saver's own procedure for the saver window. It
// lays the screen out: the scene window ("3DOpenGLWnd") fills it, shortened
// by one text line in full-screen mode when the package carries a banner,
// and the banner scrolls through the strip left free at the bottom.
// It takes the scene window down when the saver window loses the keyboard
// focus and builds a new one a second after the focus comes back. Every
// message ends in SaverDefaultProc, which holds the close rules.
#pragma once

#include "host/banner.h"
#include "host/photo_set.h"
#include "host/saver_host.h"
#include "win32.h"

// A saver screen's state, one record a saver window: made when the window is
// created, freed when it is destroyed, kept in the window's user data.
struct SaverScreen {
  // Left and top 0; right the screen's width; bottom the scene window's
  // height (the screen's less the banner line when a banner is shown).
  RECT screenRect{};
  // The scene window while it exists.
  HWND sceneWindow = nullptr;
  // What starting the focus timer answered; 0 once it has ticked.
  UINT_PTR focusTimerSet = 0;
  Banner banner;
  // The package's photo set, when it has one (host/photo_set.h).
  PhotoSet photoSet;
};

// The record of the saver window `window`; null before its creation has
// begun or after its destruction (and for a window that holds none).
SaverScreen* SaverScreenOf(HWND window);

constexpr UINT_PTR kFocusTimer = 7;
// The scene comes back this long after the focus.
constexpr UINT kFocusDelay = 1000;
