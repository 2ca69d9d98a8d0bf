#include "termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "../kernel/temp_folder.h"
#include "../user/window_system.h"
#include "platform/window_canvas.h"
#include "win32.h"

namespace platform {
namespace {

constexpr int kMostWindows = 64;
// How long a signal waits for a window that is still being made (a saver
// loading its pictures) before the process ends without one.
constexpr auto kWindowWait = std::chrono::seconds(3);

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// Asks every shown top-level window to close; false when there is none.
bool CloseTopLevelWindows() {
  HWND windows[kMostWindows];
  int count = 0;
  {
    // The loop's thread changes the window table; this thread only reads it.
    std::lock_guard<std::recursive_mutex> hold(TableLock());
    count = std::min(ListShownTopLevelWindows(windows, kMostWindows), kMostWindows);
  }
  for (int i = 0; i < count; ++i) PostMessageA(windows[i], WM_CLOSE, 0, 0);
  return count > 0;
}

// Ends the process at once, as the signal would have, leaving no temporary
// folder of its own behind.
[[noreturn]] void EndBySignal(int signal) {
  RemoveTempFolderReplacements();
  _exit(128 + signal);
}

void WaitForSignals(sigset_t set) {
  int signal = 0;
  if (sigwait(&set, &signal) != 0) return;
  auto until = std::chrono::steady_clock::now() + kWindowWait;
  while (!CloseTopLevelWindows()) {
    if (std::chrono::steady_clock::now() > until) EndBySignal(signal);
    timespec poll{0, 50 * 1000 * 1000};
    if (sigtimedwait(&set, nullptr, &poll) > 0) EndBySignal(signal);
  }
  if (sigwait(&set, &signal) == 0) EndBySignal(signal);
}

}  // namespace

void WatchTerminationSignals() {
  sigset_t set = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForSignals, set).detach();
}

}  // namespace platform
