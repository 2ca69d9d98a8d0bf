// The settings dialog, resource 2003: the saver's name, description and
// notice, the "&Enable Sound" setting, and the buttons to the information
// dialogs and the maker's web site.
#include <cstdio>
#include <cstring>

#include "host/saver_host.h"
#include "package/content_package.h"
#include "settings/settings_dialogs.h"
#include "songs/sound_setting.h"

ConfigureDialogState configureDialog;

namespace {

HINSTANCE InstanceOf(HWND dialog) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)); }

const DIALOG_CONTROL kConfigureControls[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 29, 202, 61, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 99, 202, 66, 14},
    {"BUTTON", "&Warranty", kWarrantyButtonId, BS_PUSHBUTTON | WS_TABSTOP, 173, 202, 62, 14},
    {"STATIC", "NAME", kSaverNameId, SS_CENTER | SS_NOPREFIX | WS_GROUP, 11, 20, 233, 8},
    {"EDIT", "", kDescriptionId, ES_MULTILINE | ES_READONLY | ES_CENTER | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 15,
     36, 233, 81},
    {"BUTTON", "&How to Make Your Own Screen Saver", kProductInfoButtonId, BS_PUSHBUTTON | WS_TABSTOP, 29, 182, 208,
     14},
    {"STATIC", "Made with Glimmerkit by Vantrel", -1, SS_CENTER | WS_GROUP, 29, 224, 207, 19},
    {"STATIC", "5.00", -1, SS_RIGHT | WS_GROUP, 228, 238, 35, 8},
    {"BUTTON", "&Enable Sound", kSoundCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 103, 127, 57, 10},
    {"STATIC", kSaverIconName, -1, SS_ICON, 29, 14, 20, 20},
    {"STATIC", kSaverIconName, -1, SS_ICON, 213, 14, 20, 20},
    {"BUTTON", "", kWebButtonId, BS_PUSHBUTTON | WS_TABSTOP, 30, 162, 207, 14},
    {"BUTTON", "&Troubleshooting", kTroubleshootingButtonId, BS_PUSHBUTTON | WS_TABSTOP, 29, 142, 208, 14},
};
// No system menu, so no close box: the dialog ends by its buttons.
constexpr DWORD kConfigureStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
const DialogResource kConfigureDialog(kSettingsDialogId,
                                      {"NAME Screen Saver", kConfigureStyle, 0, 0, 263, 247, "MS Sans Serif", 8},
                                      kConfigureControls);
const StringResource kCaptionFormat(kCaptionFormatId, "%s Screen Saver");
// Also the saver window's icon.
const IconResource kSaverIcon(kSaverIconName, kSaverIconEdge, kSaverIconEdge, saverIconPixels);

// The box shows the stored choice; a saver never configured (or a value
// that cannot be read) plays its songs.
UINT LoadedSoundState(LPCSTR saverName) {
  DWORD sound = 1;
  ReadSoundValue(saverName, &sound);
  return sound != 0 ? BST_CHECKED : BST_UNCHECKED;
}

// Fills the dialog from the package: name, caption, description, the check
// box. A package whose name would not fit the key path (and so could never
// store its choice) is shown as no package: the template's texts.
void LoadSaver(HWND dialog, HFILE package, const char* packagePath) {
  _llseek(package, kNameLengthOffset, FILE_BEGIN);
  WORD nameLength = ReadPackageWord(package);
  if (nameLength == 0 || nameLength > kSaverNameMaxLength) return;
  char* name = ReadSaverName(package);
  if (name == nullptr) return;
  if (name[0] == '\0') {  // the name is all NUL bytes: nothing to store under
    FreePackageText(name);
    return;
  }
  std::snprintf(configureDialog.savedSaverName, sizeof configureDialog.savedSaverName, "%s", name);
  SetDlgItemTextA(dialog, kSaverNameId, name);

  // Without song files there is nothing to enable.
  if (std::strchr(packagePath, '\\') != nullptr && !HasSongFiles(packagePath)) {
    ShowWindow(GetDlgItem(dialog, kSoundCheckId), SW_HIDE);
  }

  char format[260];
  char caption[260];
  if (LoadStringA(InstanceOf(dialog), kCaptionFormatId, format, sizeof format) > 0) {
    std::snprintf(caption, sizeof caption, format, name);
    SetWindowTextA(dialog, caption);
  }
  CheckDlgButton(dialog, kSoundCheckId, LoadedSoundState(name));
  FreePackageText(name);

  // ReadSaverName leaves the file at the description's length.
  char* description = ReadPackageText(package, 0xFFFF);
  if (description != nullptr) {
    SetDlgItemTextA(dialog, kDescriptionId, description);
    FreePackageText(description);
  }
}

BOOL InitConfigureDialog(HWND dialog) {
  SetDlgItemTextA(dialog, kWebButtonId, kWebButtonText);
  // The web button works with or without a package.
  std::snprintf(configureDialog.webAddress, sizeof configureDialog.webAddress, "%s", kWebButtonAddress);
  configureDialog.savedSaverName[0] = '\0';

  char packagePath[MAX_PATH] = {};
  HFILE package = OpenContentPackage(InstanceOf(dialog), packagePath);
  if (package == HFILE_ERROR) {
    // Where the package's name and description would stand: which files
    // are missing, the paths whole in the description's box.
    char places[2 * MAX_PATH + 64];
    ReportMissingPackage(InstanceOf(dialog), places, sizeof places);
    char shown[sizeof places + 64];
    std::snprintf(shown, sizeof shown, "This saver looked for its package at %s.", places);
    SetDlgItemTextA(dialog, kSaverNameId, "No package found");
    SetDlgItemTextA(dialog, kDescriptionId, shown);
    return TRUE;
  }
  LoadSaver(dialog, package, packagePath);
  _lclose(package);
  return TRUE;
}

// The notice, centred across the top on the dialog's face in the device
// context's own font, "&" shown as it is.
void PaintNotice(HWND dialog) {
  char notice[256] = {};
  std::memcpy(notice, scrambledNotice.data(), scrambledNotice.size());
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  UnscrambleNotice(notice);
  RECT client;
  GetClientRect(dialog, &client);
  COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextA(dc, notice, -1, &client, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  EndPaint(dialog, &paint);
}

// Stores the check box's choice; a choice that could not be stored is
// said (the settings file or its folder read-only, the disk full) before
// the dialog closes, so that the user does not believe it kept.
void StoreSettings(HWND dialog) {
  if (configureDialog.savedSaverName[0] == '\0') return;
  DWORD sound = IsDlgButtonChecked(dialog, kSoundCheckId) == BST_CHECKED ? 1 : 0;
  if (StoreSoundValue(configureDialog.savedSaverName, sound) == ERROR_SUCCESS) return;
  char caption[260] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  MessageBoxA(dialog, kSettingNotStoredText, caption, MB_OK | MB_ICONERROR);
}

void RunInformationDialog(HWND dialog, WORD id, DLGPROC procedure) {
  DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(id), dialog, procedure, 0);
}

}  // namespace

void OpenWebAddress(HWND owner, LPCSTR address) {
  HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWMAXIMIZED);
  if (reinterpret_cast<uintptr_t>(result) <= 32) {
    MessageBoxA(owner, "Could not connect to this site.", address, MB_ICONERROR);
  }
}

extern "C" INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitConfigureDialog(dialog);
    case WM_PAINT:
      PaintNotice(dialog);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Stored whether or not the box shows: hidden, it holds the loaded
          // state. Without a saver name there is no key of this saver to
          // store under, and nothing to tell.
          StoreSettings(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kWarrantyButtonId:
          RunInformationDialog(dialog, kWarrantyDialogId, WarrantyDialogProc);
          return FALSE;
        case kProductInfoButtonId:
          RunInformationDialog(dialog, kProductInfoDialogId, ProductInfoDialogProc);
          return FALSE;
        case kTroubleshootingButtonId:
          RunInformationDialog(dialog, kTroubleshootingDialogId, TroubleshootingDialogProc);
          return FALSE;
        case kWebButtonId:
          OpenWebAddress(dialog, configureDialog.webAddress);
          return FALSE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
