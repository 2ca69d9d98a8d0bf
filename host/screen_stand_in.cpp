// A bare saver screen for the saver executable until the saver's own
// ScreenSaverProc is part of the engine: the black saver window and the close
// rules, nothing drawn. Delete this file (and its line in CMakeLists.txt)
// when ScreenSaverProc lands.
#include "host/saver_host.h"

extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SaverDefaultProc(window, message, wParam, lParam);
}
