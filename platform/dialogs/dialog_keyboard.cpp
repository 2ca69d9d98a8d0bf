// The dialog keyboard, looked at before a message of a dialog is dispatched:
//
//   Tab, Shift+Tab   the next (previous) visible, enabled WS_TABSTOP control
//                    in template order, round the end
//   Enter            the focused push button, else the default push button,
//                    else IDOK, as WM_COMMAND (a disabled button: nothing)
//   Escape           WM_COMMAND IDCANCEL
//   Alt+letter       the control whose text underlines that letter ("&x");
//                    a letter alone does the same when the focused control
//                    takes no characters. A button is pressed (a check box
//                    takes the focus and toggles); a static label passes the
//                    focus to the next tab stop after it.
//
// Space is the focused button's own (it presses on key down and clicks on
// key up); arrows and the other keys go to the focused control.
#include <cctype>
#include <string>

#include "dialog_parts.h"
#include "platform/window_children.h"

namespace platform {
namespace {

LRESULT DialogCode(HWND control) { return control != nullptr ? SendMessageA(control, WM_GETDLGCODE, 0, 0) : 0; }

bool IsPushButton(HWND control) { return (DialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void SendCommand(HWND dialog, int id, HWND control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void PressEnter(HWND dialog) {
  HWND focus = GetFocus();
  int id = IDOK;
  HWND button = nullptr;
  if (IsPushButton(focus) && IsChild(dialog, focus)) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defId) == DC_HASDEFID) id = LOWORD(defId);
    button = GetDlgItem(dialog, id);
  }
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendCommand(dialog, id, button);
}

// The letter a text underlines, 0 when none.
char MnemonicOf(HWND control) {
  if (lstrcmpiA(ClassNameOf(control).c_str(), "STATIC") == 0 && (GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX) != 0) {
    return 0;
  }
  char text[512];
  GetWindowTextA(control, text, sizeof text);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
  }
  return 0;
}

bool ActivateMnemonic(HWND dialog, char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (letter == 0) return false;
  std::vector<HWND> controls = ControlsOf(dialog);
  size_t start = 0;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i] == GetFocus()) start = i + 1;
  for (size_t n = 0; n < controls.size(); ++n) {
    HWND control = controls[(start + n) % controls.size()];
    if (!IsWindowVisible(control) || MnemonicOf(control) != letter) continue;
    std::string cls = ClassNameOf(control);
    if (lstrcmpiA(cls.c_str(), "STATIC") == 0) {
      HWND next = NextTabStop(dialog, control, false);
      if (next != nullptr) SetFocus(next);
      return true;
    }
    if (!IsWindowEnabled(control)) return false;
    if (lstrcmpiA(cls.c_str(), "BUTTON") == 0) {
      if (!IsPushButton(control)) SetFocus(control);
      SendMessageA(control, BM_CLICK, 0, 0);
    } else {
      SetFocus(control);
    }
    return true;
  }
  return false;
}

}  // namespace

std::string ClassNameOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::vector<HWND> ControlsOf(HWND dialog) { return ChildWindowsOf(dialog); }

HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
  std::vector<HWND> controls = ControlsOf(dialog);
  size_t n = controls.size();
  if (n == 0) return nullptr;
  size_t at = backwards ? 0 : n - 1;  // so that the first step lands on the first (last) control
  for (size_t i = 0; i < n; ++i)
    if (controls[i] == from) at = i;
  for (size_t step = 1; step <= n; ++step) {
    size_t i = backwards ? (at + n - step % n) % n : (at + step) % n;
    HWND control = controls[i];
    if ((GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP) != 0 && IsWindowVisible(control) &&
        IsWindowEnabled(control)) {
      return control;
    }
  }
  return nullptr;
}

bool HandleDialogKey(HWND dialog, const MSG& msg) {
  if (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd)) return false;
  HWND focus = GetFocus();
  switch (msg.message) {
    case WM_KEYDOWN:
      switch (msg.wParam) {
        case VK_TAB: {
          if ((DialogCode(focus) & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) return false;
          HWND next = NextTabStop(dialog, focus, GetKeyState(VK_SHIFT) < 0);
          if (next != nullptr) SetFocus(next);
          return true;
        }
        case VK_ESCAPE:
          SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
          return true;
        case VK_RETURN:
          if ((DialogCode(focus) & DLGC_WANTALLKEYS) != 0) return false;
          PressEnter(dialog);
          return true;
        default:
          return false;
      }
    case WM_CHAR:
      // A plain letter is a mnemonic where the focused control takes no text.
      if ((DialogCode(focus) & DLGC_WANTCHARS) != 0) return false;
      if (msg.wParam <= ' ') return false;
      return ActivateMnemonic(dialog, static_cast<char>(msg.wParam));
    case WM_SYSCHAR:
      return ActivateMnemonic(dialog, static_cast<char>(msg.wParam));
    default:
      return false;
  }
}

}  // namespace platform
