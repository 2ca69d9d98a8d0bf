#include "host/saver_screen.h"

#include "host/banner.h"
#include "host/saver_host.h"
#include "package/content_package.h"
#include "scene/scene_window.h"

RECT screenRect;
HWND sceneWindow = nullptr;
UINT_PTR focusTimerSet = 0;

namespace {

HINSTANCE InstanceOf(HWND window) {
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(GetWindowLongA(window, GWL_HINSTANCE)));
}

// The scene window over the top of the saver window, visible and disabled
// (input over it goes to the saver window). Its creation builds the whole
// scene; null when the scene refuses to be built.
void CreateSceneWindow(HWND window) {
  sceneWindow = CreateWindowExA(0, kSceneWindowClass, "",
                                WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                screenRect.right, screenRect.bottom, window, nullptr, InstanceOf(window), nullptr);
}

// WM_CREATE: the layout, the banner, the scene. FALSE when the package
// cannot be found: the saver window is then not created.
BOOL CreateSaverScreen(HWND window) {
  HWND parent = GetParent(window);
  if (parent != nullptr) {
    GetClientRect(parent, &screenRect);
    // No screen saver may start over its own preview.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, SPIF_SENDCHANGE);
  } else {
    // The primary screen, which need not be all the saver window covers.
    screenRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  HINSTANCE instance = InstanceOf(window);
  RegisterSceneWindowClass(instance);

  HFILE package = OpenContentPackage(instance);
  if (package == HFILE_ERROR) {
    ReportMissingPackage(instance);
    return FALSE;
  }
  ReadPackageBanner(package, bannerText);
  _lclose(package);

  if (BannerShown() && parent == nullptr) {
    MeasureBanner(screenRect.right);
    screenRect.bottom -= bannerHeight;
  }
  CreateSceneWindow(window);
  // In preview too: there the ticks draw nothing.
  if (BannerShown()) SetTimer(window, kBannerTimer, kBannerInterval, nullptr);
  return TRUE;
}

}  // namespace

extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (!CreateSaverScreen(window)) return -1;
      break;
    case WM_DESTROY:
      if (GetParent(window) != nullptr) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_SENDCHANGE);
      if (BannerShown()) KillTimer(window, kBannerTimer);
      // The scene window goes with its parent.
      sceneWindow = nullptr;
      break;
    case WM_SETFOCUS:
      focusTimerSet = SetTimer(window, kFocusTimer, kFocusDelay, nullptr);
      break;
    case WM_KILLFOCUS:
      // The scene goes at once, and a focus that was back for less than a
      // second brings none.
      if (focusTimerSet != 0) KillTimer(window, kFocusTimer);
      if (sceneWindow != nullptr) {
        DestroyWindow(sceneWindow);
        sceneWindow = nullptr;
      }
      break;
    case WM_TIMER:
      if (wParam == kBannerTimer && BannerShown()) {
        StepBanner(screenRect.right, screenRect.bottom);
      } else {
        // The focus has been back for a second: the scene again, in the
        // same place.
        KillTimer(window, kFocusTimer);
        focusTimerSet = 0;
        if (sceneWindow == nullptr) CreateSceneWindow(window);
      }
      break;
  }
  return SaverDefaultProc(window, message, wParam, lParam);
}
