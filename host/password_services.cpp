// The system's password services, used on the Windows 95/98 family only:
// the screen-saver password's verifier (PASSWORD.CPL), loaded while the
// full-screen saver runs when the system's setting asks for a password, and
// the password-change service (MPR.DLL). Elsewhere they do nothing.
#include "host/saver_host.h"

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";
const char kUsePasswordValue[] = "ScreenSaveUsePassword";

// Whether the system's setting asks for the screen-saver password. A value
// shorter than 4 bytes fills its own bytes of a number that starts at 0.
bool PasswordSettingOn(HKEY desktop) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(desktop, kUsePasswordValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
      ERROR_SUCCESS)
    return false;
  return value != 0;
}

}  // namespace

void SetSaverRunning(BOOL on) {
  if (!saverHost.isWin9x) return;
  BOOL previous = on;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, on, &previous, 0);
}

void LoadPasswordVerifier() {
  if (!saverHost.isWin9x) return;
  if (saverHost.passwordModule != nullptr) UnloadPasswordVerifier();
  HKEY desktop = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kDesktopKey, &desktop) != ERROR_SUCCESS) return;
  if (PasswordSettingOn(desktop)) {
    saverHost.passwordModule = LoadLibraryA("PASSWORD.CPL");
    if (saverHost.passwordModule != nullptr) {
      saverHost.verifyPassword =
          ExportAs<VerifyPasswordProc>(GetProcAddress(saverHost.passwordModule, "VerifyScreenSavePwd"));
      if (saverHost.verifyPassword != nullptr) {
        SetSaverRunning(TRUE);
      } else {
        UnloadPasswordVerifier();
      }
    }
  }
  RegCloseKey(desktop);
}

void UnloadPasswordVerifier() {
  if (!saverHost.isWin9x || saverHost.passwordModule == nullptr) return;
  FreeLibrary(saverHost.passwordModule);
  saverHost.passwordModule = nullptr;
  if (saverHost.verifyPassword != nullptr) {
    saverHost.verifyPassword = nullptr;
    SetSaverRunning(FALSE);
  }
}

void ChangeSaverPassword(HWND owner) {
  HMODULE mpr = LoadLibraryA("MPR.DLL");
  if (mpr == nullptr) return;
  ChangePasswordProc change = ExportAs<ChangePasswordProc>(GetProcAddress(mpr, "PwdChangePasswordA"));
  if (change != nullptr) change("SCRSAVE", owner, 0, nullptr);
  FreeLibrary(mpr);
}
