// The saver host: a small framework around the saver's own two procedures.
//
// Flow of control. The process entry (WinMain) calls SaverEntry, which cuts
// the program's name off the command line and hands the argument text to
// RunSaverMode. That records the instance and the platform family and, under
// the structured exception guard, runs the mode its letter names:
//   S            RunSaver with no parent: the full-screen saver.
//   P, L HANDLE  StartPreview: RunSaver as a child of the host's window.
//   C[:HANDLE]   ShowSettingsBox: dialog 2003 with ScreenSaverConfigureDialog.
//   A HANDLE     StartPasswordChange (Windows 95/98 family only).
//   nothing      ShowSettingsBox with no owner.
// RunSaver registers "WindowsScreenSaverClass", creates the saver window and
// runs the thread's one message loop until that window is destroyed. Every
// message of the saver window goes
//   SaverClassProc -> ScreenSaverProc -> SaverDefaultProc -> DefWindowProcA,
// each stage able to end it early. ScreenSaverProc is the saver's own and
// must end every message it does not refuse by returning SaverDefaultProc's
// result; SaverDefaultProc holds the rules by which input ends the saver.
// Input never ends the saver directly: it posts WM_CLOSE, which is confirmed
// (through the password verifier on the Windows 95/98 family) on arrival.
#pragma once

#include "win32.h"

// ---- what the saver itself supplies -------------------------------------------

// The saver window's own procedure. It calls SaverDefaultProc for every
// message in place of DefWindowProcA and returns its result.
extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of the settings dialog, resource 2003.
extern "C" INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The settings dialog's template number.
constexpr WORD kSettingsDialogId = 2003;

// ---- run modes and entry --------------------------------------------------------

[[noreturn]] void SaverEntry();
// Prints the usage for "--help" or "-h" and the version for "--version"
// (each only as the whole argument text) and returns true; false for
// anything else, which names a mode.
bool AnswerInformationRequest(LPCSTR arguments);
// The argument text of a whole command line: past the program's name (quoted
// or blank-free) and the blanks and control characters after it.
LPSTR SkipProgramName(LPSTR commandLine);
int RunSaverMode(HINSTANCE instance, LPSTR arguments);
// The unsigned decimal number at the start of `text` (wrapping modulo 2^32),
// 0 when it starts with anything but a digit.
UINT ParseWindowHandle(LPCSTR text);
int StartPreview(LPCSTR text);
int ShowSettingsBox(HWND owner);
int StartPasswordChange(LPCSTR text);

// The exit code of a mode abandoned by a fault: never success.
constexpr int kFaultExitCode = -1;
// The exit code when the saver window could not be created.
constexpr int kNoWindowExitCode = -1;

// ---- the saver window and its loop -----------------------------------------------

constexpr char kSaverClassName[] = "WindowsScreenSaverClass";
constexpr char kSaverTitle[] = "Screen Saver";
constexpr char kPreviewTitle[] = "Preview";

int RunSaver(HWND parent);
// What the full-screen saver window covers: the clip box of the display's
// device context.
RECT DisplayArea();

// ---- input and close rules ---------------------------------------------------------

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ConfirmClose(HWND window);

// Closes within this many milliseconds after a verification ended are
// refused without asking again.
constexpr DWORD kVerifyQuietMs = 200;

// ---- password services --------------------------------------------------------------

typedef BOOL(WINAPI* VerifyPasswordProc)(HWND window);
typedef DWORD(WINAPI* ChangePasswordProc)(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2);
typedef HANDLE InputContext;
typedef InputContext(WINAPI* AssociateContextProc)(HWND window, InputContext context);

// An export found by GetProcAddress as the procedure type it is known to have.
template <typename Proc>
Proc ExportAs(FARPROC address) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(address));
}

void SetSaverRunning(BOOL on);
void LoadPasswordVerifier();
void UnloadPasswordVerifier();
void ChangeSaverPassword(HWND owner);

// ---- the saver host state (one record per process) ----------------------------------

struct SaverHost {
  HINSTANCE saverInstance = nullptr;
  bool isWin9x = false;
  bool previewMode = false;
  // The saver window while it exists.
  HWND saverWindow = nullptr;
  UINT autoPlayMessage = 0;  // 0 matches no message
  DWORD closing = 0;
  bool verifying = false;
  DWORD lastVerifyTick = 0xFFFFFFFF;  // no verification yet
  POINT savedCursorPos = {0, 0};
  // False while the system cannot tell where the pointer is (on Wayland,
  // until it enters a saver window): the reference is taken when it can.
  bool cursorReferenceTaken = false;
  DWORD mouseMoveThreshold = 4;
  HMODULE imeModule = nullptr;
  AssociateContextProc associateContext = nullptr;
  InputContext savedInputContext = nullptr;
  HMODULE passwordModule = nullptr;
  VerifyPasswordProc verifyPassword = nullptr;
};
extern SaverHost saverHost;
