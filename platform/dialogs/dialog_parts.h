// What the dialog manager, its keyboard, the controls and the message box
// share inside platform/dialogs.
#pragma once

#include <string>
#include <vector>

#include "platform/modal_dialogs.h"
#include "platform/system_classes.h"
#include "win32.h"
#include "win32/dialogs.h"
#include "win32/resources.h"

namespace platform {

// The system classes of dialogs (RegisterDialogClasses registers them all).
bool RegisterButtonClass();
bool RegisterStaticClass();
bool RegisterEditClass();

// Makes a dialog from a template (hidden, controls made, WM_INITDIALOG
// answered) and runs it modally; -1 when it cannot be made.
INT_PTR RunDialogTemplate(HINSTANCE instance, const DIALOG_TEMPLATE& dialog, const DIALOG_CONTROL* controls,
                          int count, HWND owner, DLGPROC proc, LPARAM param);

// A window's class name.
std::string ClassNameOf(HWND window);
// A dialog's controls, in template order.
std::vector<HWND> ControlsOf(HWND dialog);

// The dialog keyboard: true when `msg` was a dialog key of `dialog` and has
// been handled (it must then not be dispatched).
bool HandleDialogKey(HWND dialog, const MSG& msg);
// Focus moves to the next (or previous) tab stop after `from`.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);

// Control state kept behind a window's first extra bytes; each control
// class keeps one object there, made at creation and freed at WM_NCDESTROY.
template <typename State>
State* ControlState(HWND control) {
  return reinterpret_cast<State*>(GetWindowLongPtrA(control, 0));
}
template <typename State>
State* AttachControlState(HWND control) {
  State* state = ControlState<State>(control);
  if (state == nullptr) {
    state = new State;
    SetWindowLongPtrA(control, 0, reinterpret_cast<LONG_PTR>(state));
  }
  return state;
}
template <typename State>
void DetachControlState(HWND control) {
  delete ControlState<State>(control);
  SetWindowLongPtrA(control, 0, 0);
}

// The font a control draws with (WM_SETFONT), selected into `dc`, and the
// text colours of a control on the button face; gives the old font back.
HGDIOBJ PrepareControlText(HDC dc, HFONT font, bool enabled);

// Classic drawing, with the system colours.
void FillWithColor(HDC dc, const RECT& rect, int sysColor);
// Two-pixel raised edge (button) or sunken edge (edit, check box).
void DrawRaisedEdge(HDC dc, const RECT& rect);
void DrawSunkenEdge(HDC dc, const RECT& rect);
// A one-pixel frame in a system colour.
void DrawFrame(HDC dc, const RECT& rect, int sysColor);
// The dotted focus mark.
void DrawFocusMark(HDC dc, const RECT& rect);
// A small solid triangle pointing up (or down), centred in `rect`.
void DrawArrow(HDC dc, const RECT& rect, bool up);

}  // namespace platform
