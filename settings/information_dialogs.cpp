// The three information dialogs of the settings dialog: the warranty, how to
// make your own screen saver, and troubleshooting. Each closes on OK,
// Enter, Escape and its close box (all IDOK or IDCANCEL) and stores nothing.
#include "settings/maker_details.h"  // generated from the build settings
#include "settings/settings_dialogs.h"

const char kDownloadAddress[] = GLIMMER_OPENGL_DRIVERS_ADDRESS;
const char kSupportPhone[] = GLIMMER_SUPPORT_PHONE;

namespace {

// What the build gives: a default build has neither a maker's site nor a
// telephone line, and its dialogs say so rather than make them up.
constexpr bool kHasWebHost = sizeof GLIMMER_MAKER_WEB_HOST > 1;
constexpr bool kHasPhone = sizeof GLIMMER_SUPPORT_PHONE > 1;

}  // namespace

// Without a site the web button opens the installed documentation.
const char* const kWebButtonText = kHasWebHost ? GLIMMER_MAKER_WEB_HOST : GLIMMER_DOC_DIR;
const char* const kWebButtonAddress = kHasWebHost ? "http://" GLIMMER_MAKER_WEB_HOST : "file://" GLIMMER_DOC_DIR;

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
    {"STATIC",
     kHasPhone || kHasWebHost ? "To order Glimmerkit or ask about it:"
                              : "Glimmerkit is free of charge: there is nothing to order.",
     -1, SS_CENTER | WS_GROUP, 10, 106, 243, 8},
    {"STATIC", kHasPhone ? "Telephone " GLIMMER_SUPPORT_PHONE : "There is no telephone line. Its guide: man glimmerkit",
     -1, SS_CENTER | WS_GROUP, 10, 118, 243, 8},
    {"STATIC", kHasWebHost ? "On the web at " GLIMMER_MAKER_WEB_HOST : "and the files in " GLIMMER_DOC_DIR, -1,
     SS_CENTER | WS_GROUP, 10, 130, 243, 8},
    {"STATIC", "Copyright (c) 2026 The Glimmerkit developers.", -1, SS_CENTER | WS_GROUP, 20, 150, 223, 18},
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
     kHasPhone
         ? "to download the file that contains the proper version of OpenGL you will need on your system. "
           "On Linux that is your distribution's Mesa drivers. For help, call technical support at "
           GLIMMER_SUPPORT_PHONE "."
         : "to download the file that contains the proper version of OpenGL you will need on your system. "
           "On Linux that is your distribution's Mesa drivers. There is no telephone support: see "
           "man glimmer-saver.",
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
