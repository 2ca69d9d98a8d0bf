/*
 * Turns the two password exports into recorders: each call counts itself and stores its arguments
 * in a function-local static log reached through Verifier() or PasswordChange(), and the verifier
 * also takes its answer from a queue and notes the clock when it returns. The Install functions
 * empty the matching log and register the export table with the platform layer under PASSWORD.CPL
 * or MPR.DLL, where the host finds it by name. PasswordSetting builds the text that
 * SaverRun::WriteSettings puts after REGEDIT4.
 */
#include "password_modules.h"

#include "platform/clock.h"
#include "platform/modules.h"

namespace host_test {
namespace {

// The whileAsking hook runs before the answer is taken, so input it injects or time it sleeps
// falls inside the call and shows in returnedAt.
BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  VerifierLog& log = Verifier();
  ++log.calls;
  log.lastWindow = window;
  if (log.whileAsking) log.whileAsking();
  BOOL answer = FALSE;
  // Once the planned answers run out, every further call refuses with FALSE.
  if (!log.answers.empty()) {
    answer = log.answers.front();
    log.answers.pop_front();
  }
  log.returnedAt = platform::ClockNow();
  return answer;
}

DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2) {
  ChangeLog& log = PasswordChange();
  ++log.calls;
  // A null provider is kept as "(null)" so a test can tell it apart from an empty name.
  log.provider = provider != nullptr ? provider : "(null)";
  log.owner = owner;
  log.reserved1 = reserved1;
  log.reserved2 = reserved2;
  return 0;
}

template <typename Proc>
FARPROC AsExport(Proc proc) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(proc));
}

bool changeModulePresent = true;

}  // namespace

VerifierLog& Verifier() {
  static VerifierLog log;
  return log;
}

ChangeLog& PasswordChange() {
  static ChangeLog log;
  return log;
}

void InstallVerifierModule(bool withExport) {
  Verifier() = VerifierLog{};
  // Static, so the registered table outlives this call.
  static const platform::ModuleExport exports[] = {{"VerifyScreenSavePwd", AsExport(VerifyScreenSavePwd)}};
  // The same function under another name: PASSWORD.CPL exists but has no VerifyScreenSavePwd.
  static const platform::ModuleExport other[] = {{"SomethingElse", AsExport(VerifyScreenSavePwd)}};
  platform::RegisterLayerModule("PASSWORD.CPL", withExport ? exports : other, 1);
}

void InstallChangeModule(bool present) {
  PasswordChange() = ChangeLog{};
  changeModulePresent = present;
  static const platform::ModuleExport exports[] = {{"PwdChangePasswordA", AsExport(PwdChangePasswordA)}};
  // The callback reads changeModulePresent when asked, so presence follows the latest
  // InstallChangeModule call.
  platform::RegisterLayerModule("MPR.DLL", exports, 1, [] { return changeModulePresent; });
}

std::string PasswordSetting(const std::string& value) {
  return "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=" + value + "\n";
}

}  // namespace host_test
