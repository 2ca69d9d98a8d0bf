#include "host/saver_screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/banner.h"
#include "host/saver_host.h"
#include "package/content_package.h"
#include "scene/scene_window.h"

namespace {

HINSTANCE InstanceOf(HWND window) {
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(GetWindowLongA(window, GWL_HINSTANCE)));
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& areas = *reinterpret_cast<std::vector<RECT>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  // The primary monitor's screen comes first: it plays the songs.
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    areas.insert(areas.begin(), info.rcMonitor);
  } else {
    areas.push_back(info.rcMonitor);
  }
  return TRUE;
}

// Where the screens lie, in the saver window's coordinates: in preview the
// host's client area; full-screen, each monitor, or with one monitor the
// primary screen the metrics give (which need not be all the saver window
// covers).
std::vector<RECT> ScreenAreas(HWND window) {
  std::vector<RECT> areas;
  if (HWND parent = GetParent(window); parent != nullptr) {
    RECT client{};
    GetClientRect(parent, &client);
    areas.push_back(client);
  } else if (GetSystemMetrics(SM_CMONITORS) > 1) {
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&areas));
  }
  if (areas.empty()) areas.push_back(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  return areas;
}

// Where the scene of a screen over `area` stands: in full-screen mode with a
// banner, the banner is measured for the area and the scene leaves it its
// line at the bottom.
RECT LaidOut(Banner& banner, const RECT& area, bool fullScreen) {
  RECT screenRect = area;
  if (BannerShown(banner) && fullScreen) {
    MeasureBanner(banner, area.right - area.left, area.bottom - area.top);
    screenRect.bottom -= banner.bannerHeight;
  }
  return screenRect;
}

// The scene window over screen `index`, visible and disabled (input over it
// goes to the saver window). Its creation builds the whole scene; null when
// the scene refuses to be built.
void CreateSceneWindow(HWND window, size_t index) {
  SaverScreens* record = SaverScreensOf(window);
  const SaverScreen& screen = record->screens[index];
  RECT at = screen.screenRect;
  // The scene starts from the photo-set member shown, if any, or the next
  // that opens (a copy: the record may change while the scene is built).
  // Its textures are made for the whole screen, the banner's line included.
  SceneCreation creation;
  creation.screenHeight = screen.screenHeight;
  char member[MAX_PATH];
  PhotoSetSceneMember(window, member);
  creation.picturePackage = member[0] != '\0' ? member : nullptr;
  HWND scene = CreateWindowExA(0, kSceneWindowClass, "",
                               WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, at.left, at.top,
                               at.right - at.left, at.bottom - at.top, window, nullptr, InstanceOf(window), &creation);
  // A member gone between the look and the build: the package itself.
  if (scene == nullptr && creation.picturePackage != nullptr && SaverScreensOf(window) != nullptr) {
    creation.picturePackage = nullptr;
    scene = CreateWindowExA(0, kSceneWindowClass, "",
                            WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, at.left, at.top,
                            at.right - at.left, at.bottom - at.top, window, nullptr, InstanceOf(window), &creation);
  }
  // The creation sent messages: the saver window, its record and its
  // screens may have changed.
  SaverScreens* still = SaverScreensOf(window);
  if (still != nullptr && index < still->screens.size() && still->screens[index].sceneWindow == nullptr) {
    still->screens[index].sceneWindow = scene;
  } else if (scene != nullptr) {
    DestroyWindow(scene);
  }
}

// Builds the scene of every screen that has none.
void CreateMissingScenes(HWND window) {
  for (size_t i = 0;; ++i) {
    SaverScreens* record = SaverScreensOf(window);
    if (record == nullptr || i >= record->screens.size()) return;
    if (record->screens[i].sceneWindow == nullptr) CreateSceneWindow(window, i);
  }
}

// Takes down the scene windows of the screens from `first` on. Each
// destruction may send anything: the record is looked up again each time.
void DestroyScenes(HWND window, size_t first) {
  for (size_t i = first;; ++i) {
    SaverScreens* record = SaverScreensOf(window);
    if (record == nullptr || i >= record->screens.size()) return;
    HWND scene = record->screens[i].sceneWindow;
    record->screens[i].sceneWindow = nullptr;
    if (scene != nullptr) DestroyWindow(scene);
  }
}

// Lays the screens out over `areas`: a screen whose place changed is
// measured again, its scene window moved and its banner restarted (the
// first tick clears its strip); screens are added for new monitors, with a
// copy of the banner text, and dropped, with their scene windows, for
// monitors gone.
void LayOutScreens(HWND window, const std::vector<RECT>& areas) {
  bool fullScreen = GetParent(window) == nullptr;
  DestroyScenes(window, areas.size());
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr) return;
  size_t kept = record->screens.size();
  record->screens.resize(areas.size());
  bool changed = kept != areas.size();
  for (size_t i = 0; i < areas.size(); ++i) {
    SaverScreen& screen = record->screens[i];
    if (i >= kept) {
      const char* text = record->screens.front().banner.bannerText;
      std::copy(text, text + kBannerSize, screen.banner.bannerText);
    }
    screen.screenHeight = areas[i].bottom - areas[i].top;
    Banner measured = screen.banner;
    RECT screenRect = LaidOut(measured, areas[i], fullScreen);
    if (EqualRect(&screenRect, &screen.screenRect)) continue;
    changed = true;
    screen.screenRect = screenRect;
    screen.banner = measured;
    screen.banner.bannerOffset = Banner{}.bannerOffset;
    if (screen.sceneWindow != nullptr) {
      // The scene follows its monitor; its WM_SIZE sets the new projection.
      MoveWindow(screen.sceneWindow, screenRect.left, screenRect.top, screenRect.right - screenRect.left,
                 screenRect.bottom - screenRect.top, TRUE);
      record = SaverScreensOf(window);
      if (record == nullptr || i >= record->screens.size()) return;
    }
  }
  // The saver window's own black background covers what the screens left.
  if (changed && kept != 0) InvalidateRect(window, nullptr, TRUE);
  if (record->scenesShown) CreateMissingScenes(window);
}

// WM_CREATE: the layout, the banner, the scenes. FALSE when the package
// cannot be found: the saver window is then not created.
BOOL CreateSaverScreens(HWND window, SaverScreens& record) {
  HWND parent = GetParent(window);
  // No screen saver may start over its own preview.
  if (parent != nullptr) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, SPIF_SENDCHANGE);
  HINSTANCE instance = InstanceOf(window);
  RegisterSceneWindowClass(instance);

  char packagePath[MAX_PATH] = {};
  HFILE package = OpenContentPackage(instance, packagePath);
  if (package == HFILE_ERROR) {
    ReportMissingPackage(instance);
    return FALSE;
  }
  record.screens.resize(1);
  ReadPackageBanner(package, record.screens[0].banner.bannerText);
  // The saver's name keys its settings, the photo set's place among them.
  char* name = ReadSaverName(package);
  _lclose(package);
  bool banner = BannerShown(record.screens[0].banner);

  StartPhotoSet(record.photoSet, window, packagePath, name, parent == nullptr);
  FreePackageText(name);
  LayOutScreens(window, ScreenAreas(window));
  // In preview too: there the ticks draw nothing.
  if (banner) SetTimer(window, kBannerTimer, kBannerInterval, nullptr);
  return TRUE;
}

// A display change: the full-screen saver window covers the display again
// and its screens follow the monitors.
void FollowDisplay(HWND window) {
  RECT display = DisplayArea();
  SetWindowPos(window, nullptr, display.left, display.top, display.right - display.left, display.bottom - display.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (SaverScreensOf(window) != nullptr) LayOutScreens(window, ScreenAreas(window));
}

// WM_CREATE's record: every creation starts from a fresh one, so nothing of
// an earlier saver window carries over.
SaverScreens* AttachSaverScreens(HWND window) {
  SaverScreens* record = new (std::nothrow) SaverScreens{};
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  return record;
}

void ReleaseSaverScreens(HWND window) {
  delete SaverScreensOf(window);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

}  // namespace

SaverScreens* SaverScreensOf(HWND window) {
  return window != nullptr ? reinterpret_cast<SaverScreens*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SaverScreens* record = AttachSaverScreens(window);
    // A refused creation is followed by the destruction, which frees the
    // record.
    if (record == nullptr || !CreateSaverScreens(window, *record)) return -1;
    return SaverDefaultProc(window, message, wParam, lParam);
  }
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr) return SaverDefaultProc(window, message, wParam, lParam);
  // Empty only after a refused creation.
  bool banner = !record->screens.empty() && BannerShown(record->screens.front().banner);
  switch (message) {
    case WM_DESTROY:
      if (GetParent(window) != nullptr) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_SENDCHANGE);
      if (banner) KillTimer(window, kBannerTimer);
      StopPhotoSet(record->photoSet, window);
      // The scene windows go with their parent, the record with the window.
      ReleaseSaverScreens(window);
      break;
    case WM_DISPLAYCHANGE:
      if (GetParent(window) == nullptr) FollowDisplay(window);
      break;
    case WM_SETFOCUS:
      record->focusTimerSet = SetTimer(window, kFocusTimer, kFocusDelay, nullptr);
      break;
    case WM_KILLFOCUS:
      // The scenes go at once, and a focus that was back for less than a
      // second brings none.
      if (record->focusTimerSet != 0) KillTimer(window, kFocusTimer);
      record->scenesShown = false;
      DestroyScenes(window, 0);
      break;
    case WM_TIMER:
      if (wParam == kBannerTimer && banner) {
        for (SaverScreen& screen : record->screens) StepBanner(screen.banner, screen.screenRect);
      } else if (wParam == kPhotoSetTimer || wParam == kPhotoSetPrepareTimer || wParam == kPhotoSetRetryTimer) {
        PhotoSetTimer(window, wParam);
      } else {
        // The focus has been back for a second: the scenes again, in the
        // same places.
        KillTimer(window, kFocusTimer);
        record->focusTimerSet = 0;
        record->scenesShown = true;
        CreateMissingScenes(window);
      }
      break;
  }
  return SaverDefaultProc(window, message, wParam, lParam);
}
