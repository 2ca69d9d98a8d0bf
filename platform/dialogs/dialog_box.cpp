// The dialog manager: a dialog made from a declared template and run
// modally.
//
// Making a dialog: the template's font gives the dialog base units (the
// average width of the letters A-Z and a-z, and the font's height), and
// dialog units become pixels (x * width / 4, y * height / 8). The dialog is a
// top-level window of class "#32770", owned by the owner's top-level window,
// created hidden; its client area is the template's size. Then each control
// in template order, as a visible child, with the dialog font. Then
// WM_INITDIALOG: an answer of nonzero puts the focus on the first tab stop;
// zero leaves it where the procedure put it.
//
// Running it: the owner is disabled, the dialog shown (centred on the screen
// with DS_CENTER, else at the template's place in the owner's client area,
// kept on the screen), and the dialog's own message loop runs until
// EndDialog, or until the dialog's window is destroyed (with another
// program's window that owned it). Then the owner is enabled and activated
// again before the dialog goes, so that the focus returns to where it was in
// the owner.
#include <algorithm>
#include <map>
#include <vector>

#include "dialog_parts.h"
#include "platform/resources.h"

namespace platform {
namespace {

struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;  // owned by the dialog when it made it
  bool ownsFont = false;
  int baseX = 0, baseY = 0;
  bool ended = false;
  INT_PTR result = 0;
  HWND lastFocus = nullptr;  // the control that had the focus when it last went inactive
  int defaultId = 0;         // set by DM_SETDEFID; 0 = the template's default button
};

std::map<HWND, DialogState*>& Dialogs() {
  static auto* dialogs = new std::map<HWND, DialogState*>;
  return *dialogs;
}

// The state being created: the dialog's window procedure adopts it at
// WM_NCCREATE, so the dialog procedure sees every message after creation.
DialogState* pendingState = nullptr;

DialogState* StateOf(HWND dialog) {
  auto found = Dialogs().find(dialog);
  return found != Dialogs().end() ? found->second : nullptr;
}

bool IsFocusable(HWND control) {
  return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
}

HWND FirstTabStop(HWND dialog) { return NextTabStop(dialog, nullptr, false); }

// The focus goes back to the control that had it, else the first tab stop.
void RestoreFocus(HWND dialog, DialogState* state) {
  HWND target = state->lastFocus;
  if (target == nullptr || !IsChild(dialog, target) || !IsFocusable(target)) target = FirstTabStop(dialog);
  SetFocus(target != nullptr ? target : dialog);
}

void EraseDialog(HWND dialog, HDC dc) {
  RECT client;
  GetClientRect(dialog, &client);
  FillWithColor(dc, client, COLOR_BTNFACE);
}

LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE && pendingState != nullptr) {
    Dialogs()[dialog] = pendingState;
    pendingState = nullptr;
  }
  DialogState* state = StateOf(dialog);
  // A dialog destroyed while it runs (with another program's window that
  // owned it) wakes its loop, which then finds it gone and ends the run.
  if (message == WM_NCDESTROY && state != nullptr && !state->ended) PostMessageA(nullptr, WM_NULL, 0, 0);
  if (state != nullptr && state->proc != nullptr && message != WM_NCCREATE) {
    INT_PTR answer = state->proc(dialog, message, wParam, lParam);
    if (answer != 0) {
      // WM_INITDIALOG's answer is the focus rule; every other handled
      // message answers the platform's default of 0.
      if (message == WM_INITDIALOG) return answer;
      if (message == WM_NCDESTROY) Dialogs().erase(dialog);
      return 0;
    }
  }
  return DefDlgProcA(dialog, message, wParam, lParam);
}

int ToPixels(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

struct BaseUnits {
  HFONT font = nullptr;
  bool ownsFont = false;
  int x = 0, y = 0;
};

BaseUnits MeasureFont(const DIALOG_TEMPLATE& dialog) {
  BaseUnits units;
  if ((dialog.style & DS_SETFONT) != 0 && dialog.fontName != nullptr) {
    // Points to pixels at the screen's 96 dots an inch, rounded.
    int height = -((dialog.pointSize * 96 + 36) / 72);
    units.font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, dialog.fontName);
    units.ownsFont = units.font != nullptr;
  }
  if (units.font == nullptr) units.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, units.font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32A(dc, kLetters, 52, &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  units.x = std::max<int>(1, (extent.cx / 26 + 1) / 2);
  units.y = std::max<int>(1, metrics.tmHeight);
  return units;
}

RECT PlaceDialog(const DIALOG_TEMPLATE& dialog, const BaseUnits& units, HWND owner) {
  int width = ToPixels(dialog.cx, units.x, 4), height = ToPixels(dialog.cy, units.y, 8);
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  int x = 0, y = 0;
  if ((dialog.style & DS_CENTER) != 0) {
    x = (screenW - width) / 2;
    y = (screenH - height) / 2;
  } else {
    POINT origin{0, 0};
    if (owner != nullptr) ClientToScreen(owner, &origin);
    x = origin.x + ToPixels(dialog.x, units.x, 4);
    y = origin.y + ToPixels(dialog.y, units.y, 8);
  }
  // Kept on the screen, so that no part of a dialog is out of reach.
  x = std::max(0, std::min(x, screenW - width));
  y = std::max(0, std::min(y, screenH - height));
  return RECT{x, y, x + width, y + height};
}

HWND MakeDialog(HINSTANCE instance, const DIALOG_TEMPLATE& dialog, const DIALOG_CONTROL* controls, int count,
                HWND owner, DLGPROC proc, LPARAM param, DialogState* state) {
  BaseUnits units = MeasureFont(dialog);
  state->proc = proc;
  state->font = units.font;
  state->ownsFont = units.ownsFont;
  state->baseX = units.x;
  state->baseY = units.y;
  RECT place = PlaceDialog(dialog, units, owner);
  DWORD exStyle = (dialog.style & DS_MODALFRAME) != 0 ? WS_EX_DLGMODALFRAME : 0;
  pendingState = state;
  HWND window = CreateWindowExA(exStyle, "#32770", dialog.caption != nullptr ? dialog.caption : "",
                                dialog.style & ~WS_VISIBLE, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, owner, nullptr, instance, nullptr);
  pendingState = nullptr;
  if (window == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    const DIALOG_CONTROL& c = controls[i];
    bool icon = c.className != nullptr && lstrcmpiA(c.className, "STATIC") == 0 &&
                (c.style & SS_TYPEMASK) == SS_ICON;
    LPCSTR text = c.text == nullptr || IS_INTRESOURCE(c.text) || icon ? "" : c.text;
    HWND control = CreateWindowExA(0, c.className, text, c.style | WS_CHILD | WS_VISIBLE, ToPixels(c.x, units.x, 4),
                                   ToPixels(c.y, units.y, 8), ToPixels(c.cx, units.x, 4), ToPixels(c.cy, units.y, 8),
                                   window, reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), instance, nullptr);
    if (control == nullptr) {
      DestroyWindow(window);
      return nullptr;
    }
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(units.font), FALSE);
    if (icon && c.text != nullptr) {
      SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(instance, c.text)), 0);
    }
  }
  if (!IsWindow(window)) return nullptr;
  if (SendMessageA(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(window)), param) != 0 &&
      IsWindow(window) && !state->ended) {
    state->lastFocus = FirstTabStop(window);
  } else if (IsWindow(window) && GetFocus() != nullptr && IsChild(window, GetFocus())) {
    state->lastFocus = GetFocus();
  }
  return IsWindow(window) ? window : nullptr;
}

void ReleaseState(HWND window, DialogState* state) {
  if (window != nullptr) Dialogs().erase(window);
  if (state->ownsFont) DeleteObject(state->font);
}

}  // namespace

void RegisterDialogClasses() {
  // "#32770" is the platform's own name for the dialog class.
  RegisterSystemClass("#32770", DialogWindowProc, CS_DBLCLKS | CS_SAVEBITS, 48);
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
}

INT_PTR RunDialogTemplate(HINSTANCE instance, const DIALOG_TEMPLATE& dialog, const DIALOG_CONTROL* controls,
                          int count, HWND owner, DLGPROC proc, LPARAM param) {
  DialogState state;
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  // The owner is the top-level window the given window belongs to.
  while (owner != nullptr && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) != 0) owner = GetParent(owner);
  HWND window = MakeDialog(instance, dialog, controls, count, owner, proc, param, &state);
  if (window == nullptr) {
    ReleaseState(nullptr, &state);
    return -1;
  }
  bool ownerWasEnabled = owner != nullptr && !EnableWindow(owner, FALSE);
  if (!state.ended) {
    ShowWindow(window, SW_SHOW);
    if (state.lastFocus != nullptr && IsWindow(state.lastFocus)) SetFocus(state.lastFocus);
    UpdateWindow(window);
  }
  while (!state.ended && IsWindow(window)) {
    MSG msg;
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The program is quitting: the dialog ends and the quit goes on to the
      // loop outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (HandleDialogKey(window, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (owner != nullptr && ownerWasEnabled) {
    EnableWindow(owner, TRUE);
    if (IsWindow(window)) ShowWindow(window, SW_HIDE);
    SetActiveWindow(owner);
  }
  if (IsWindow(window)) DestroyWindow(window);
  ReleaseState(window, &state);
  return state.result;
}

int EndRunningDialogs(INT_PTR result) {
  int running = 0;
  for (auto& [dialog, state] : Dialogs()) {
    if (!state->ended) EndDialog(dialog, result);
    ++running;
  }
  return running;
}

}  // namespace platform

using namespace platform;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const DIALOG_CONTROL* controls = nullptr;
  int count = 0;
  const DIALOG_TEMPLATE* dialog = FindDialogTemplate(instance, name, &controls, &count);
  if (dialog == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return RunDialogTemplate(instance, *dialog, controls, count, owner, proc, param);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr) return FALSE;
  state->ended = true;
  state->result = result;
  // Wakes the dialog's loop, which then sees that the run has ended.
  PostMessageA(dialog, WM_NULL, 0, 0);
  return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_ERASEBKGND:
      EraseDialog(dialog, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_CLOSE:
      // A close request (the close box, the window manager) is Cancel.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_ACTIVATE:
      if (state == nullptr) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(dialog, focus)) state->lastFocus = focus;
      } else {
        RestoreFocus(dialog, state);
      }
      return 0;
    case WM_SETFOCUS:
      if (state != nullptr) RestoreFocus(dialog, state);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID: {
      if (state == nullptr) return 0;
      if (state->defaultId != 0) return MAKELONG(state->defaultId, DC_HASDEFID);
      for (HWND child : ControlsOf(dialog)) {
        if ((SendMessageA(child, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 &&
            (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          return MAKELONG(GetDlgCtrlID(child), DC_HASDEFID);
        }
      }
      return 0;
    }
    case DM_SETDEFID:
      if (state != nullptr) state->defaultId = static_cast<int>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                        : NextTabStop(dialog, GetFocus(), wParam != 0);
      if (target != nullptr) SetFocus(target);
      return 0;
    }
    case WM_NCDESTROY:
      Dialogs().erase(dialog);
      break;
    default:
      break;
  }
  return DefWindowProcA(dialog, message, wParam, lParam);
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr || rect == nullptr) return FALSE;
  rect->left = ToPixels(rect->left, state->baseX, 4);
  rect->right = ToPixels(rect->right, state->baseX, 4);
  rect->top = ToPixels(rect->top, state->baseY, 8);
  rect->bottom = ToPixels(rect->bottom, state->baseY, 8);
  return TRUE;
}
