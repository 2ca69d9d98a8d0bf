#include "host/saver_screen.h"

#include <new>

#include "host/banner.h"
#include "host/saver_host.h"
#include "package/content_package.h"
#include "scene/scene_window.h"

namespace {

HINSTANCE InstanceOf(HWND window) {
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(GetWindowLongA(window, GWL_HINSTANCE)));
}

// The scene window over the top of the saver window, visible and disabled
// (input over it goes to the saver window). Its creation builds the whole
// scene; null when the scene refuses to be built.
void CreateSceneWindow(HWND window, const SaverScreen& screen) {
  const char* member = screen.photoSet.memberPath[0] != '\0' ? screen.photoSet.memberPath : nullptr;
  HWND scene = CreateWindowExA(
      0, kSceneWindowClass, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
      screen.screenRect.right, screen.screenRect.bottom, window, nullptr, InstanceOf(window),
      const_cast<char*>(member));
  // The creation sent messages: the saver window, and its record, may be
  // gone.
  if (SaverScreen* still = SaverScreenOf(window); still != nullptr) still->sceneWindow = scene;
}

// WM_CREATE: the layout, the banner, the scene. FALSE when the package
// cannot be found: the saver window is then not created.
BOOL CreateSaverScreen(HWND window, SaverScreen& screen) {
  RECT& screenRect = screen.screenRect;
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

  char packagePath[MAX_PATH] = {};
  HFILE package = OpenContentPackage(instance, packagePath);
  if (package == HFILE_ERROR) {
    ReportMissingPackage(instance);
    return FALSE;
  }
  ReadPackageBanner(package, screen.banner.bannerText);
  _lclose(package);

  if (BannerShown(screen.banner) && parent == nullptr) {
    MeasureBanner(screen.banner, screenRect.right);
    screenRect.bottom -= screen.banner.bannerHeight;
  }
  StartPhotoSet(screen.photoSet, window, packagePath);
  CreateSceneWindow(window, screen);
  // In preview too: there the ticks draw nothing.
  if (BannerShown(screen.banner)) SetTimer(window, kBannerTimer, kBannerInterval, nullptr);
  return TRUE;
}

// WM_CREATE's record: every creation starts from a fresh one, so nothing of
// an earlier saver window carries over.
SaverScreen* AttachSaverScreen(HWND window) {
  SaverScreen* screen = new (std::nothrow) SaverScreen{};
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(screen));
  return screen;
}

void ReleaseSaverScreen(HWND window) {
  delete SaverScreenOf(window);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

}  // namespace

SaverScreen* SaverScreenOf(HWND window) {
  return window != nullptr ? reinterpret_cast<SaverScreen*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SaverScreen* screen = AttachSaverScreen(window);
    // A refused creation is followed by the destruction, which frees the
    // record.
    if (screen == nullptr || !CreateSaverScreen(window, *screen)) return -1;
    return SaverDefaultProc(window, message, wParam, lParam);
  }
  SaverScreen* screen = SaverScreenOf(window);
  if (screen == nullptr) return SaverDefaultProc(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      if (GetParent(window) != nullptr) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_SENDCHANGE);
      if (BannerShown(screen->banner)) KillTimer(window, kBannerTimer);
      StopPhotoSet(screen->photoSet, window);
      // The scene window goes with its parent, the record with the window.
      ReleaseSaverScreen(window);
      break;
    case WM_SETFOCUS:
      screen->focusTimerSet = SetTimer(window, kFocusTimer, kFocusDelay, nullptr);
      break;
    case WM_KILLFOCUS:
      // The scene goes at once, and a focus that was back for less than a
      // second brings none.
      if (screen->focusTimerSet != 0) KillTimer(window, kFocusTimer);
      if (screen->sceneWindow != nullptr) {
        // Its destruction may send anything: look the record up again.
        HWND scene = screen->sceneWindow;
        screen->sceneWindow = nullptr;
        DestroyWindow(scene);
      }
      break;
    case WM_TIMER:
      if (wParam == kBannerTimer && BannerShown(screen->banner)) {
        StepBanner(screen->banner, screen->screenRect.right, screen->screenRect.bottom);
      } else if (wParam == kPhotoSetTimer) {
        StepPhotoSet(window);
      } else {
        // The focus has been back for a second: the scene again, in the
        // same place.
        KillTimer(window, kFocusTimer);
        screen->focusTimerSet = 0;
        if (screen->sceneWindow == nullptr) CreateSceneWindow(window, *screen);
      }
      break;
  }
  return SaverDefaultProc(window, message, wParam, lParam);
}
