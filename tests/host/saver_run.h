// Runs the saver host in this process on the headless screen under the
// virtual clock: the host's state back at its start values, the saver's
// class unregistered, a private settings file, and a script of things that
// happen at given times after the start (input, posted messages), each run
// on the message loop's thread. A run that nothing ends is ended by the test
// after `limitMs` and reported as still running.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/saver_host.h"
#include "platform/testing.h"
#include "tests/support/scratch_folder.h"

namespace host_test {

struct Step {
  unsigned atMs;  // after the mode started
  std::function<void()> action;
};

struct Outcome {
  int result = 0;
  bool ranToLimit = false;  // nothing ended it: the test did
  long closeAtMs = -1;      // when the first WM_CLOSE reached the saver's procedure
  bool sawWindow = false;   // the saver window existed at some point
};

class SaverRun {
 public:
  SaverRun();
  ~SaverRun();

  // The settings file's text after the REGEDIT4 line.
  void WriteSettings(const std::string& sections);
  std::string SettingsPath() const { return scratch_.Host("user.reg"); }

  // Answers planted in the saver's procedure during the next runs.
  void SetAnswer(std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> answer) { answer_ = std::move(answer); }

  // Runs the mode of `arguments` through RunSaverMode with `script`.
  Outcome Run(const std::string& arguments, std::vector<Step> script, unsigned limitMs = 5000);

  // Milliseconds since the current run's start.
  unsigned Elapsed() const;

 private:
  ScratchFolder scratch_;
  unsigned long long start_ = 0;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> answer_;
};

// Puts every value of the saver host's state back to its start value.
void ResetHostState();

}  // namespace host_test
