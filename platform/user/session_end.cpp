/*
 * Closes the program's windows to end the session. Running modal dialogs are cancelled first. If
 * any were cancelled, or no shown top-level window exists yet, EndSession schedules itself again
 * 50 ms later.
 */
#include "platform/session_end.h"

#include <algorithm>
#include <mutex>

#include "platform/clock.h"
#include "platform/modal_dialogs.h"
#include "platform/scheduler.h"
#include "window_system.h"

namespace platform {
namespace {

constexpr int kMostWindows = 64;
constexpr uint64_t kRetryMs = 50;

void TryAgainLater() { ScheduleEvent(ClockNow() + kRetryMs, EndSession); }

}  // namespace

void EndSession() {
  if (EndRunningDialogs(IDCANCEL) > 0) {
    TryAgainLater();
    return;
  }
  HWND windows[kMostWindows];
  int count = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(TableLock());
    // The helper returns the total number of shown roots even beyond the array, so the min keeps
    // the count within 64.
    count = std::min(ListShownTopLevelWindows(windows, kMostWindows), kMostWindows);
  }
  if (count == 0) {
    TryAgainLater();
    return;
  }
  // Topmost first; a window destroyed with its owner is no longer found.
  for (int i = count - 1; i >= 0; --i) DestroyWindow(windows[i]);
}

}  // namespace platform
