// Stand-ins for the Windows 95/98 family's password modules, registered by
// name as the layer's own modules are, so the host's use of them can be
// watched: what PASSWORD.CPL's verifier was asked and when, what MPR.DLL's
// password change was given.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "host/saver_host.h"

namespace host_test {

struct VerifierLog {
  int calls = 0;
  HWND lastWindow = nullptr;
  // Answers given in order; 0 once they run out.
  std::deque<BOOL> answers;
  // Runs inside each call before it answers (a user typing, a modal loop).
  std::function<void()> whileAsking;
  unsigned long long returnedAt = 0;  // the clock when the last call returned
};
VerifierLog& Verifier();

struct ChangeLog {
  int calls = 0;
  std::string provider;
  HWND owner = nullptr;
  DWORD reserved1 = 1;
  void* reserved2 = reinterpret_cast<void*>(1);
};
ChangeLog& PasswordChange();

// PASSWORD.CPL with (or without) VerifyScreenSavePwd; MPR.DLL present or
// absent. Each call resets the module's log.
void InstallVerifierModule(bool withExport = true);
void InstallChangeModule(bool present = true);

// The settings text that turns the screen-saver password on or off.
std::string PasswordSetting(const std::string& value);

}  // namespace host_test
