// MessageBoxA: a small dialog made by the dialog manager, laid out in pixels
// from the text's size: the icon at the top left, the text wrapped beside it
// (at most 400 pixels wide, "&" shown as it is), and the buttons centred in a
// row below, the default one focused. It is centred on the screen.
//
// Escape answers Cancel where there is a Cancel button and OK in an OK-only
// box; a Yes/No box takes no Escape. A close request from the window manager
// answers Cancel, OK, or for a Yes/No box No, so that the user can always
// leave.
#include <algorithm>
#include <vector>

#include "dialog_parts.h"

namespace platform {
namespace {

constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 400;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

struct Box {
  LPCSTR text;
  UINT type;
};

struct ButtonChoice {
  int id;
  const char* label;
};

std::vector<ButtonChoice> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default: return {{IDOK, "OK"}};
  }
}

LPCSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return MAKEINTRESOURCEA(32513);         // IDI_HAND
    case MB_ICONQUESTION: return MAKEINTRESOURCEA(32514);     // IDI_QUESTION
    case MB_ICONEXCLAMATION: return MAKEINTRESOURCEA(32515);  // IDI_EXCLAMATION
    case MB_ICONASTERISK: return MAKEINTRESOURCEA(32516);     // IDI_ASTERISK
    default: return nullptr;
  }
}

HWND Child(HWND box, LPCSTR cls, LPCSTR text, DWORD style, int id, int x, int y, int w, int h, HFONT font) {
  HWND control = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, box,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void Build(HWND box, const Box& content) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
  LPCSTR text = content.text != nullptr ? content.text : "";
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, font);
  RECT measured{0, 0, kTextWidth, 0};
  DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  int textW = measured.right - measured.left, textH = measured.bottom - measured.top;

  LPCSTR iconName = IconOf(content.type);
  int textX = kMargin + (iconName != nullptr ? kIconSize + kMargin : 0);
  int contentH = std::max(textH, iconName != nullptr ? kIconSize : 0);
  int textY = kMargin + (contentH - textH) / 2;

  std::vector<ButtonChoice> buttons = ButtonsOf(content.type);
  int count = static_cast<int>(buttons.size());
  int rowW = count * kButtonWidth + (count - 1) * kGap;
  int width = std::max(textX + textW + kMargin, rowW + 2 * kMargin);
  int rowY = kMargin + contentH + kMargin;
  int height = rowY + kButtonHeight + kMargin;

  if (iconName != nullptr) {
    HWND icon = Child(box, "STATIC", "", SS_ICON, -1, kMargin, kMargin, kIconSize, kIconSize, font);
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
  }
  Child(box, "STATIC", text, SS_LEFT | SS_NOPREFIX, -1, textX, textY, textW + 1, textH, font);
  size_t chosen = (content.type & MB_DEFMASK) == MB_DEFBUTTON2 && buttons.size() > 1 ? 1 : 0;
  int x = (width - rowW) / 2;
  HWND focus = nullptr;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style = WS_TABSTOP | (i == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = Child(box, "BUTTON", buttons[i].label, style, buttons[i].id, x, rowY, kButtonWidth, kButtonHeight, font);
    if (i == chosen) focus = button;
    x += kButtonWidth + kGap;
  }
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  MoveWindow(box, std::max(0, (screenW - width) / 2), std::max(0, (screenH - height) / 2), width, height, FALSE);
  if (focus != nullptr) SetFocus(focus);
}

bool HasButton(HWND box, int id) { return GetDlgItem(box, id) != nullptr; }

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Build(box, *reinterpret_cast<const Box*>(lParam));
      return FALSE;  // the focus is on the default button already
    case WM_CLOSE:
      EndDialog(box, HasButton(box, IDCANCEL) ? IDCANCEL : HasButton(box, IDNO) ? IDNO : IDOK);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDCANCEL && !HasButton(box, IDCANCEL)) {
        // Escape: OK in an OK-only box; nothing in a Yes/No box.
        if (HasButton(box, IDOK)) EndDialog(box, IDOK);
        return TRUE;
      }
      if (HasButton(box, id)) EndDialog(box, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace platform

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  static const DIALOG_CONTROL kNoControls[1] = {};
  DIALOG_TEMPLATE dialog{caption != nullptr ? caption : "Error",
                         static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER),
                         0, 0, 0, 0, "MS Sans Serif", 8};
  platform::Box box{text, type};
  INT_PTR result = platform::RunDialogTemplate(nullptr, dialog, kNoControls, 0, owner, platform::MessageBoxProc,
                                               reinterpret_cast<LPARAM>(&box));
  return result < 0 ? 0 : static_cast<int>(result);
}
