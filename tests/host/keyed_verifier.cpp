// A PASSWORD.CPL for test programs: its VerifyScreenSavePwd runs a modal
// loop of its own until the Y key (the right answer) or the N key (a wrong
// one) goes down, as a person answering a password dialog would. Each call
// says "asked" on standard error.
#include <cstdio>

#include "host/saver_host.h"
#include "platform/modules.h"

namespace {

BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  std::fprintf(stderr, "asked\n");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == 'Y' || msg.wParam == 'N')) {
      std::fprintf(stderr, "answered %c\n", static_cast<char>(msg.wParam));
      return msg.wParam == 'Y';
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The loop ended by a quit message: keep it for the saver's own loop.
  PostQuitMessage(static_cast<int>(msg.wParam));
  return FALSE;
}

const platform::ModuleExport kExports[] = {
    {"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(VerifyScreenSavePwd))}};

const bool registered = [] {
  platform::RegisterLayerModule("PASSWORD.CPL", kExports, 1);
  return true;
}();

}  // namespace
