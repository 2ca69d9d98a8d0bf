#include "termination_signals.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <thread>

#include "platform/scheduler.h"
#include "platform/session_end.h"
#include "platform/temp_folder_cleanup.h"

namespace platform {
namespace {

// How long the program has, after the signal, to end on its own: time for
// a saver still loading its pictures to get to its message loop.
constexpr int kEndWaitSeconds = 5;

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// Ends the process at once, as the signal would have, with the cleanup every
// other way out has: no temporary file or folder of its own left behind.
// The window thread and the picture workers may still be running, so the
// cleanup takes no lock they could hold (a worker's file is unlinked under
// it; the process ends before it could be made again).
[[noreturn]] void EndBySignal(int signal) {
  RemoveTemporaryLeftovers();
  _exit(128 + signal);
}

// This thread never touches a window: the message loop's thread ends the
// session, and this one only schedules that and waits.
void WaitForSignals(sigset_t set) {
  int signal = 0;
  if (sigwait(&set, &signal) != 0) return;
  ScheduleEvent(0, EndSession);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += kEndWaitSeconds;
  for (;;) {
    timespec now, left;
    clock_gettime(CLOCK_MONOTONIC, &now);
    left.tv_sec = deadline.tv_sec - now.tv_sec;
    left.tv_nsec = deadline.tv_nsec - now.tv_nsec;
    if (left.tv_nsec < 0) {
      left.tv_nsec += 1000000000;
      --left.tv_sec;
    }
    if (left.tv_sec < 0) break;
    int again = sigtimedwait(&set, nullptr, &left);
    if (again > 0) EndBySignal(again);
    if (errno != EINTR) break;
  }
  EndBySignal(signal);
}

}  // namespace

void WatchTerminationSignals() {
  sigset_t set = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForSignals, set).detach();
}

}  // namespace platform
