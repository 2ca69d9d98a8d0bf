// The settings mode: dialog 2003 of the saver's own resources, run by the
// saver's ScreenSaverConfigureDialog.
#include "host/saver_host.h"

// The dialog manager and the saver's settings dialog are linked in when the
// program has them; without either the dialog cannot be created, which the
// mode reports as the platform does, with -1.
// TODO(host): make both references strong once the dialog manager and the
// settings dialog are part of every build.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param)
    __attribute__((weak));
#pragma weak ScreenSaverConfigureDialog

int ShowSettingsBox(HWND owner) {
  if (&DialogBoxParamA == nullptr || &ScreenSaverConfigureDialog == nullptr) return -1;
  return static_cast<int>(DialogBoxParamA(saverInstance, MAKEINTRESOURCEA(kSettingsDialogId), owner,
                                          ScreenSaverConfigureDialog, 0));
}
