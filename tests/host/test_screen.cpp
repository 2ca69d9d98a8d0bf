// A bare saver screen for test programs (nothing drawn, the host's close
// rules), with a fault planted where GLIMMER_TEST_FAULT says:
// "create" writes through a null pointer while the saver window is created,
// "loop" divides by zero at the first tick of a timer, inside the message
// loop; "stall" makes two temporary files in the private temporary folder,
// as a picture loading does, and then never lets the window thread go on
// (a loading that hangs), so nothing but a forced end can end the process.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/saver_host.h"
#include "tests/support/planted_faults.h"

namespace {

bool Planted(const char* where) {
  const char* setting = std::getenv("GLIMMER_TEST_FAULT");
  return setting != nullptr && std::strcmp(setting, where) == 0;
}

}  // namespace

extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE && Planted("create")) test_support::WriteThroughNull();
  if (message == WM_CREATE && Planted("loop")) SetTimer(window, 1, 100, nullptr);
  if (message == WM_TIMER && Planted("loop")) test_support::DivideByZero();
  if (message == WM_CREATE && Planted("stall")) {
    char folder[MAX_PATH], file[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) != 0) {
      GetTempFileNameA(folder, "SSS", 0, file);
      GetTempFileNameA(folder, "SSS", 0, file);
    }
    for (;;) pause();  // the termination signals are blocked here: only the forced end comes
  }
  return SaverDefaultProc(window, message, wParam, lParam);
}
