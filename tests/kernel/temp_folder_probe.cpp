// A WinMain on the layer's process entry whose temporary folder was refused:
// it tells the replacement it got, leaves a file in it (a picture loading
// cut short) and ends the way its argument names: "exit" (ExitProcess),
// "return" (from WinMain), "signal" (a termination signal, with no window
// to close) or "fault" (a fault its guard's filter does not take).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/planted_faults.h"
#include "win32.h"

namespace {

void Fault(void*) { test_support::WriteThroughNull(); }

LONG LeaveItUnhandled(LPEXCEPTION_POINTERS, void*) { return EXCEPTION_CONTINUE_SEARCH; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char folder[MAX_PATH] = {};
  char leftover[MAX_PATH] = {};
  if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "SSS", 0, leftover) == 0) return 2;
  std::printf("folder=%s\n", folder);
  std::fflush(stdout);
  if (std::strcmp(commandLine, "exit") == 0) ExitProcess(0);
  if (std::strcmp(commandLine, "signal") == 0) {
    // The first signal waits for a window to close; the next one ends the
    // process. Sent until it does: signals of one kind do not queue.
    for (;;) {
      kill(getpid(), SIGTERM);
      usleep(100 * 1000);
    }
  }
  if (std::strcmp(commandLine, "fault") == 0) RunUnderExceptionGuard(Fault, LeaveItUnhandled, nullptr);
  return 0;
}
