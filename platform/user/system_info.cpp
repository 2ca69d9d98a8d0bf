// System metrics and the system settings the saver reads and changes. The
// screen-saver settings are the layer's own state for this process: there is
// no system-wide screen-saver service behind them on Linux.
#include <algorithm>

#include "platform/backend.h"
#include "platform/monitors.h"
#include "platform/testing.h"
#include "window_system.h"

namespace platform {
namespace {

// The layer keeps these settings for this process; a primary size of 0 means the primary screen is
// the whole display.
struct Settings {
  // The primary screen when it is only part of the display (0: all of it).
  int primaryWidth = 0;
  int primaryHeight = 0;
  BOOL screenSaveActive = TRUE;
  BOOL screenSaverRunning = FALSE;
  UINT screenSaveTimeout = 600;  // seconds
};

// The settings are allocated once and never deleted, so they outlive every caller without
// depending on destruction order at exit.
Settings& TheSettings() {
  static Settings* settings = new Settings;
  return *settings;
}

}  // namespace

// Values of zero or less make the primary metrics report the whole screen; larger values are
// capped at the backend's screen size when read.
void SetPrimaryScreenSize(int width, int height) {
  TheSettings().primaryWidth = width;
  TheSettings().primaryHeight = height;
}

bool ScreenSaverActiveSetting() { return TheSettings().screenSaveActive != FALSE; }
bool ScreenSaverRunningSetting() { return TheSettings().screenSaverRunning != FALSE; }

}  // namespace platform

using namespace platform;

int WINAPI GetSystemMetrics(int index) {
  int width = 0, height = 0;
  CurrentBackend().ScreenSize(&width, &height);
  const Settings& settings = TheSettings();
  // With a 3840x1080 screen and a primary width of 1920, SM_CXSCREEN gives 1920 and
  // SM_CXVIRTUALSCREEN gives 3840; a primary width of 5000 is capped to 3840.
  int primaryWidth = settings.primaryWidth > 0 ? std::min(settings.primaryWidth, width) : width;
  int primaryHeight = settings.primaryHeight > 0 ? std::min(settings.primaryHeight, height) : height;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return primaryWidth;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
      return primaryHeight;
    case SM_CXVIRTUALSCREEN:
      return width;
    case SM_CYVIRTUALSCREEN:
      return height;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CYCAPTION:
      return 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_CMONITORS:
      return MonitorCount();
    // Every metric not listed here, known or not, reads as 0.
    default:
      return 0;
  }
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni) {
  Settings& settings = TheSettings();
  // Only screen-saver actions are handled; any other action returns FALSE, and winIni has no
  // effect.
  switch (action) {
    case SPI_GETSCREENSAVEACTIVE:
      if (pvParam == nullptr) return FALSE;
      *static_cast<BOOL*>(pvParam) = settings.screenSaveActive;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
      settings.screenSaveActive = uiParam != 0 ? TRUE : FALSE;
      // The new setting goes to the backend at once as well as being stored.
      CurrentBackend().SetDesktopSaverAllowed(settings.screenSaveActive != FALSE);
      return TRUE;
    case SPI_GETSCREENSAVETIMEOUT:
      if (pvParam == nullptr) return FALSE;
      *static_cast<UINT*>(pvParam) = settings.screenSaveTimeout;
      return TRUE;
    case SPI_SETSCREENSAVETIMEOUT:
      // The timeout is only stored and read back here; any value, 0 included, is accepted.
      settings.screenSaveTimeout = uiParam;
      return TRUE;
    case SPI_SETSCREENSAVERRUNNING:
      // The previous state goes back through pvParam when one is given.
      if (pvParam != nullptr) *static_cast<BOOL*>(pvParam) = settings.screenSaverRunning;
      settings.screenSaverRunning = uiParam != 0 ? TRUE : FALSE;
      // Marking the saver as running turns the backend's input grab on, and clearing it turns the
      // grab off.
      CurrentBackend().SetInputGrab(settings.screenSaverRunning != FALSE);
      return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
      if (pvParam == nullptr) return FALSE;
      *static_cast<BOOL*>(pvParam) = settings.screenSaverRunning;
      return TRUE;
    default:
      return FALSE;
  }
}
