// sample_dialog: a small dialog with every control kind of the layer (labels
// left, centred and right-aligned, an icon, a password edit, a check box, a
// read-only multi-line edit with a scroll bar, push buttons) and a message
// box behind one of them. For people trying the layer and for the
// end-to-end test. It writes one line when it is ready and one with the
// result when it ends:
//
//   ready
//   result 1 sound 1 text secret
//
//   sample_dialog [--close-after MS]
//
// --close-after ends it with Cancel after MS milliseconds on the layer's
// clock (a headless run has no one to press a button).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32.h"

namespace {

constexpr int kPassword = 1001, kSound = 1003, kNotes = 1007, kMessage = 1030;
constexpr UINT_PTR kCloseTimer = 1;
UINT closeAfter = 0;

// A 32 by 32 icon: a blue disc with a yellow ring, drawn once.
std::array<uint32_t, 32 * 32> DrawIcon() {
  std::array<uint32_t, 32 * 32> pixels{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
      pixels[y * 32 + x] = d < 10 ? 0xFF2040C0u : d < 14 ? 0xFFF0D020u : 0;
    }
  return pixels;
}
const std::array<uint32_t, 32 * 32> kIconPixels = DrawIcon();
const IconResource kIcon("SAMPLEICON", 32, 32, kIconPixels.data());

const char kNotesText[] =
    "This dialog shows what the layer draws.\r\n\r\n"
    "Tab moves between the controls, Space presses a button or ticks the box, Enter presses OK and Escape "
    "Cancel. Alt and an underlined letter reach a control at once.\r\n\r\n"
    "The text here cannot be changed, and it scrolls.";

const DIALOG_CONTROL kControls[] = {
    {"STATIC", "SAMPLEICON", -1, SS_ICON, 8, 8, 20, 20},
    {"STATIC", "&Password:", -1, SS_LEFT, 36, 10, 44, 8},
    {"EDIT", "", kPassword, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 82, 8, 110, 12},
    {"BUTTON", "&Enable Sound", kSound, BS_AUTOCHECKBOX | WS_TABSTOP, 82, 26, 80, 10},
    {"STATIC", "A centred label", -1, SS_CENTER, 8, 42, 184, 8},
    {"EDIT", kNotesText, kNotes, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, 54, 184, 40},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 102, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 64, 102, 50, 14},
    {"BUTTON", "&Message", kMessage, BS_PUSHBUTTON | WS_TABSTOP, 120, 102, 50, 14},
    {"STATIC", "5.00", -1, SS_RIGHT, 172, 120, 20, 8},
};
const DialogResource kDialog(100, {"Glimmerkit sample dialog",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0,
                                   200, 130, "MS Sans Serif", 8},
                             kControls);

INT_PTR CALLBACK SampleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (closeAfter != 0) SetTimer(dialog, kCloseTimer, closeAfter, nullptr);
      std::printf("ready\n");
      std::fflush(stdout);
      return TRUE;
    case WM_TIMER:
      if (wParam == kCloseTimer) EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: {
          char text[64];
          GetDlgItemTextA(dialog, kPassword, text, sizeof text);
          std::printf("result %d sound %u text %s\n", LOWORD(wParam), IsDlgButtonChecked(dialog, kSound), text);
          std::fflush(stdout);
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        }
        case kMessage:
          MessageBoxA(dialog, "Hello from the layer's message box.", "Sample", MB_OK | MB_ICONINFORMATION);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc) {
      closeAfter = static_cast<UINT>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: sample_dialog [--close-after MS]\n");
      return 2;
    }
  }
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr, SampleProc, 0);
  return result == IDOK ? 0 : result == IDCANCEL ? 1 : 3;
}
