// The settings mode: dialog 2003 of the saver's own resources, run by the
// saver's ScreenSaverConfigureDialog.
#include "host/saver_host.h"

int ShowSettingsBox(HWND owner) {
  return static_cast<int>(DialogBoxParamA(saverHost.saverInstance, MAKEINTRESOURCEA(kSettingsDialogId), owner,
                                          ScreenSaverConfigureDialog, 0));
}
