// The Windows 95/98 family's password modules, as modules of the layer that
// LoadLibraryA finds by name (only when the layer reports that family):
//
//   PASSWORD.CPL  VerifyScreenSavePwd(owner): asks for the screen-saver
//                 password in a modal dialog; nonzero when it matches (or
//                 none is set), 0 when it does not or the user cancels.
//                 When the stored password is damaged the dialog says so
//                 and how to set a new one, and no answer matches.
//   MPR.DLL       PwdChangePasswordA("SCRSAVE", owner, 0, 0): asks for the
//                 old password (when a sound one is set), the new one and
//                 its confirmation; a wrong old password or a mismatch is
//                 shown and nothing is stored; an empty new password
//                 removes it. A damaged password is replaced without the
//                 old one: nobody could type it.
//
// Typed passwords live only in the edits and in buffers wiped after use;
// only the hash is stored (password_store.h). Wrong answers in a row are
// slowed: the first three come back at once, each further one waits twice
// as long as the one before, from a quarter second up to eight seconds.
// The wait happens after the dialog has closed, inside the verifier, so the
// saver's own rules about closes after the verifier returns are untouched.
#include <sodium.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "password_store.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "win32.h"

namespace platform {

unsigned long WrongAnswerDelay(int wrongInARow) {
  if (wrongInARow <= 3) return 0;
  int doublings = std::min(wrongInARow - 4, 5);
  return 250ul << doublings;
}

namespace {

constexpr int kPasswordLimit = 127;
constexpr int kOldEdit = 100, kNewEdit = 101, kConfirmEdit = 102, kOldLabel = 110, kIntro = 111;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
constexpr DWORD kPasswordEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DIALOG_CONTROL kVerifyControls[] = {
    {"STATIC", "Type your screen saver password to go on.", kIntro, SS_LEFT, 8, 8, 174, 24},
    {"STATIC", "&Password:", -1, SS_LEFT, 8, 40, 44, 8},
    {"EDIT", "", kNewEdit, kPasswordEdit, 54, 38, 128, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 76, 58, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 132, 58, 50, 14},
};
const DialogResource kVerifyDialog(1, {"Windows Screen Saver", kDialogStyle, 0, 0, 190, 78, "MS Sans Serif", 8},
                                   kVerifyControls, "PASSWORD.CPL");

const DIALOG_CONTROL kChangeControls[] = {
    {"STATIC", "Change the password of the Windows Screen Saver.", kIntro, SS_LEFT, 8, 8, 194, 8},
    {"STATIC", "&Old password:", kOldLabel, SS_LEFT, 8, 26, 80, 8},
    {"EDIT", "", kOldEdit, kPasswordEdit, 90, 24, 112, 12},
    {"STATIC", "&New password:", -1, SS_LEFT, 8, 44, 80, 8},
    {"EDIT", "", kNewEdit, kPasswordEdit, 90, 42, 112, 12},
    {"STATIC", "&Confirm new password:", -1, SS_LEFT, 8, 62, 80, 8},
    {"EDIT", "", kConfirmEdit, kPasswordEdit, 90, 60, 112, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 96, 82, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 152, 82, 50, 14},
};
const char kDamagedVerifyText[] =
    "The stored password is damaged: no password can unlock it. To set a new one, run the screen saver with /a.";
const char kDamagedChangeText[] = "The stored password is damaged. Type a new one.";

const DialogResource kChangeDialog(1, {"Change Password", kDialogStyle, 0, 0, 210, 102, "MS Sans Serif", 8},
                                   kChangeControls, "MPR.DLL");

int wrongAnswers = 0;  // in a row, for this process

// A password typed into an edit, wiped when it goes out of scope.
struct Typed {
  char text[kPasswordLimit + 1] = {};
  Typed(HWND dialog, int id) { GetDlgItemTextA(dialog, id, text, sizeof text); }
  ~Typed() { sodium_memzero(text, sizeof text); }
  Typed(const Typed&) = delete;
  Typed& operator=(const Typed&) = delete;
};

void Forget(HWND dialog, int id) { SetDlgItemTextA(dialog, id, ""); }

void LimitEdits(HWND dialog) {
  for (int id : {kOldEdit, kNewEdit, kConfirmEdit}) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kPasswordLimit, 0);
}

INT_PTR CALLBACK VerifyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      LimitEdits(dialog);
      if (StoredPasswordState() == StoredPassword::kDamaged) SetDlgItemTextA(dialog, kIntro, kDamagedVerifyText);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        bool matches = false;
        {
          Typed typed(dialog, kNewEdit);
          matches = ScreenSaverPasswordMatches(typed.text);
        }
        Forget(dialog, kNewEdit);
        EndDialog(dialog, matches ? 1 : 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        Forget(dialog, kNewEdit);
        EndDialog(dialog, IDCANCEL);  // no answer given: not counted as a wrong one
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void Complain(HWND dialog, const char* text, int focusId) {
  MessageBoxA(dialog, text, "Change Password", MB_OK | MB_ICONERROR);
  SetFocus(GetDlgItem(dialog, focusId));
}

void ChangeOnOk(HWND dialog) {
  bool set = StoredPasswordState() == StoredPassword::kHash;
  if (set) {
    bool matches = false;
    {
      Typed old(dialog, kOldEdit);
      matches = ScreenSaverPasswordMatches(old.text);
    }
    Forget(dialog, kOldEdit);
    if (!matches) {
      Complain(dialog, "The old password is not correct.", kOldEdit);
      return;
    }
  }
  bool same = false, stored = false;
  {
    Typed fresh(dialog, kNewEdit), confirm(dialog, kConfirmEdit);
    same = std::strcmp(fresh.text, confirm.text) == 0;
    if (same) stored = SetScreenSaverPassword(fresh.text);
  }
  Forget(dialog, kNewEdit);
  Forget(dialog, kConfirmEdit);
  if (!same) {
    Complain(dialog, "The new password and its confirmation do not match. Type the new password in both boxes.",
             set ? kOldEdit : kNewEdit);
    return;
  }
  if (!stored) {
    Complain(dialog, "The password could not be stored.", set ? kOldEdit : kNewEdit);
    return;
  }
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ChangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      LimitEdits(dialog);
      if (StoredPasswordState() != StoredPassword::kHash) {
        // Nothing to confirm: no old password, or one nobody could type.
        ShowWindow(GetDlgItem(dialog, kOldLabel), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kOldEdit), SW_HIDE);
        if (StoredPasswordState() == StoredPassword::kDamaged) SetDlgItemTextA(dialog, kIntro, kDamagedChangeText);
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ChangeOnOk(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        for (int id : {kOldEdit, kNewEdit, kConfirmEdit}) Forget(dialog, id);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  if (!ScreenSaverPasswordIsSet()) return TRUE;
  INT_PTR answer = DialogBoxParamA(GetModuleHandleA("PASSWORD.CPL"), MAKEINTRESOURCEA(1), owner, VerifyProc, 0);
  if (answer == 1) {
    wrongAnswers = 0;
    return TRUE;
  }
  if (answer == 0 && ++wrongAnswers > 3) Sleep(static_cast<DWORD>(WrongAnswerDelay(wrongAnswers)));
  return FALSE;
}

constexpr DWORD kBadProvider = 1204;  // ERROR_BAD_PROVIDER
constexpr DWORD kCancelled = 1223;    // ERROR_CANCELLED

DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD, LPVOID) {
  if (provider == nullptr || strcasecmp(provider, "SCRSAVE") != 0) return kBadProvider;
  INT_PTR answer = DialogBoxParamA(GetModuleHandleA("MPR.DLL"), MAKEINTRESOURCEA(1), owner, ChangeProc, 0);
  return answer == IDOK ? 0 : kCancelled;
}

const ModuleExport kPasswordExports[] = {
    {"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&VerifyScreenSavePwd))}};
const ModuleExport kMprExports[] = {{"PwdChangePasswordA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&PwdChangePasswordA))}};

}  // namespace

std::vector<LayerModule> BuiltInLayerModules() {
  return {{"PASSWORD.CPL", kPasswordExports, 1, PlatformIsWin9x}, {"MPR.DLL", kMprExports, 1, PlatformIsWin9x}};
}

}  // namespace platform
