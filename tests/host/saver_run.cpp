/*
 * Implements SaverRun. The constructor points the settings file, the Windows folder and the
 * runtime folder into a scratch folder and switches to the virtual clock. Run resets the host and
 * class, schedules the script and a limit event from the current clock, wraps the test's answer in
 * a screen hook that records creation and the first close, then calls RunSaverMode, cancels what
 * is left and removes the hook.
 */
#include "saver_run.h"

#include <stdlib.h>

#include "platform/clock.h"
#include "platform/scheduler.h"
#include "stand_in_screen.h"

namespace host_test {

void ResetHostState() { saverHost = SaverHost{}; }

SaverRun::SaverRun() {
  setenv("GLIMMER_REGISTRY", SettingsPath().c_str(), 1);
  setenv("GLIMMER_WINDOWS_DIR", scratch_.Host().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", scratch_.Host().c_str(), 1);
  // The clock starts at 1000 only once; later runs continue from wherever it stands, so Run reads
  // its start afresh.
  if (!platform::ClockIsVirtual()) platform::ClockUseVirtual(1000);
}

// Keeps one test's family choice from reaching the next test.
SaverRun::~SaverRun() { unsetenv("GLIMMER_PLATFORM"); }

void SaverRun::WriteSettings(const std::string& sections) { scratch_.Write("user.reg", "REGEDIT4\n\n" + sections); }

unsigned SaverRun::Elapsed() const { return static_cast<unsigned>(platform::ClockNow() - start_); }

Outcome SaverRun::Run(const std::string& arguments, std::vector<Step> script, unsigned limitMs) {
  ResetHostState();
  UnregisterClassA(kSaverClassName, GetModuleHandleA(nullptr));
  ClearReached();
  Outcome outcome;
  start_ = platform::ClockNow();
  std::vector<uint64_t> events;
  for (Step& step : script) events.push_back(platform::ScheduleEvent(start_ + step.atMs, step.action));
  // A run nothing else ends is marked ranToLimit and its window destroyed, which lets RunSaverMode
  // return.
  events.push_back(platform::ScheduleEvent(start_ + limitMs, [&outcome] {
    outcome.ranToLimit = true;
    if (saverHost.saverWindow != nullptr) DestroyWindow(saverHost.saverWindow);
  }));
  SetScreenAnswer([this, &outcome](HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_CREATE) outcome.sawWindow = true;
    // Only the first WM_CLOSE is timed; later ones find closeAtMs already set.
    if (message == WM_CLOSE && outcome.closeAtMs < 0) outcome.closeAtMs = Elapsed();
    return answer_ && answer_(window, message, wParam, lParam, result);
  });
  // Copied because RunSaverMode takes a writable char pointer.
  std::string text = arguments;
  outcome.result = RunSaverMode(GetModuleHandleA(nullptr), text.data());
  // The events capture `outcome` by reference, so none may fire after this call returns.
  for (uint64_t id : events) platform::CancelEvent(id);
  SetScreenAnswer(nullptr);
  return outcome;
}

}  // namespace host_test
