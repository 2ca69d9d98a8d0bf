// The three information dialogs of the settings dialog: the warranty, how to
// make your own screen saver, and troubleshooting. Each closes on OK,
// Enter, Escape and its close box (all IDOK or IDCANCEL) and stores nothing.
#include "settings/maker_details.h"  // generated from the build settings
#include "settings/settings_dialogs.h"

const char kMakerWebHost[] = GLIMMER_MAKER_WEB_HOST;
const char kDownloadAddress[] = GLIMMER_OPENGL_DRIVERS_ADDRESS;

namespace {

constexpr DWORD kInformationStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

const RawResource kWarrantyResource(kWarrantyTextId, kWarrantyTextType, kWarrantyText, kWarrantyTextSize);

const DIALOG_CONTROL kWarrantyControls[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 153, 187, 50, 14},
    {"EDIT", "", kWarrantyEditId, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 11, 10, 334, 166},
};
const DialogResource kWarrantyDialog(kWarrantyDialogId,
                                     {"Warranty", kInformationStyle, 0, 0, 357, 207, "MS Sans Serif", 8},
                                     kWarrantyControls);

const DIALOG_CONTROL kProductInfoControls[] = {
    {"STATIC", "Glimmerkit", -1, SS_CENTER | WS_GROUP, 10, 10, 243, 8},
    {"STATIC", "This screen saver was created with Glimmerkit.", -1, SS_CENTER | WS_GROUP, 10, 22, 243, 8},
    {"STATIC",
     "Make a screen saver of your own photographs: up to six pictures on a turning panel, pyramid or cube, "
     "with a banner line and songs of your choice.",
     -1, SS_CENTER | WS_GROUP, 20, 40, 223, 26},
    {"STATIC",
     "Pack your pictures with \"glimmerkit pack\", and \"glimmerkit install\" makes the saver, ready to choose "
     "in your screen saver settings.",
     -1, SS_CENTER | WS_GROUP, 20, 72, 223, 26},
    {"STATIC", "To order Glimmerkit or ask about it:", -1, SS_CENTER | WS_GROUP, 10, 106, 243, 8},
    {"STATIC", "Telephone " GLIMMER_SUPPORT_PHONE, -1, SS_CENTER | WS_GROUP, 10, 118, 243, 8},
    {"STATIC", "On the web at " GLIMMER_MAKER_WEB_HOST, -1, SS_CENTER | WS_GROUP, 10, 130, 243, 8},
    {"STATIC", "Glimmerkit is a trademark of Vantrel. Copyright (c) 2026 Vantrel. All rights reserved.", -1,
     SS_CENTER | WS_GROUP, 20, 150, 223, 18},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 106, 184, 50, 14},
};
const DialogResource kProductInfoDialog(kProductInfoDialogId,
                                        {"How to Make Your Own Screen Saver", kInformationStyle, 0, 0, 263, 205,
                                         "MS Sans Serif", 8},
                                        kProductInfoControls);

const DIALOG_CONTROL kTroubleshootingControls[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 124, 50, 14},
    {"STATIC",
     "This screen saver requires you to have OpenGL on your system. The button below labeled \"Download Now\" "
     "will take you to:",
     -1, SS_LEFT | WS_GROUP, 12, 9, 179, 24},
    {"STATIC", GLIMMER_OPENGL_DRIVERS_ADDRESS, -1, SS_CENTER | WS_GROUP, 0, 46, 203, 14},
    {"STATIC",
     "to download the file that contains the proper version of OpenGL you will need on your system. "
     "On Linux that is your distribution's Mesa drivers. For help, call Vantrel technical support at "
     GLIMMER_SUPPORT_PHONE ".",
     -1, SS_LEFT | WS_GROUP, 12, 67, 179, 42},
    {"BUTTON", "&Download Now", kDownloadButtonId, BS_PUSHBUTTON | WS_TABSTOP, 30, 124, 77, 14},
};
const DialogResource kTroubleshootingDialog(kTroubleshootingDialogId,
                                            {"Troubleshooting", kInformationStyle, 0, 0, 204, 145, "MS Sans Serif", 8},
                                            kTroubleshootingControls);

// OK, Enter, Escape and the close box.
bool IsClosing(WPARAM wParam) { return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL; }

}  // namespace

INT_PTR CALLBACK WarrantyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The text is shown exactly as stored: the layer ends raw data with a
    // zero of its own, so the edit gets the text and nothing after it.
    HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kWarrantyTextId), kWarrantyTextType);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    if (loaded != nullptr) {
      LPVOID text = LockResource(loaded);
      if (text != nullptr) SetDlgItemTextA(dialog, kWarrantyEditId, static_cast<LPCSTR>(text));
      FreeResource(loaded);
    }
    return TRUE;
  }
  if (message == WM_COMMAND && IsClosing(wParam)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK ProductInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && IsClosing(wParam)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK TroubleshootingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  if (IsClosing(wParam)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  if (LOWORD(wParam) == kDownloadButtonId) {
    OpenWebAddress(dialog, kDownloadAddress);  // the dialog stays open either way
    return TRUE;
  }
  return FALSE;
}
