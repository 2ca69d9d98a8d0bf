// The "BUTTON" class: push buttons, the default push button and automatic
// check boxes.
//
// Mouse: a press takes the focus and the capture and shows the button
// pushed while the pointer stays on it; the release clicks only when it
// comes over the button. Keyboard: Space pushes on key down and clicks on
// key up. A click toggles an automatic check box and then tells the parent
// (WM_COMMAND, BN_CLICKED).
//
// Look: the button face with a raised edge; a push button drawn as the
// default (the template's default while no other push button has the focus,
// or the focused push button) has a black frame around it; pushed, the edge
// is flat and the text moves a pixel down and right; the focused button
// carries the dotted focus mark.
#include "dialog_parts.h"

namespace platform {
namespace {

struct Button {
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  bool pushed = false;   // drawn pushed
  bool tracking = false; // the mouse button went down on it
  bool spaceDown = false;
};

DWORD Kind(HWND button) { return static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK; }

bool IsPush(HWND button) { return Kind(button) == BS_PUSHBUTTON || Kind(button) == BS_DEFPUSHBUTTON; }

bool IsPushButtonWindow(HWND window) {
  return window != nullptr && ClassNameOf(window) == "BUTTON" && IsPush(window);
}

// Whether the button shows the default frame now.
bool ShowsDefault(HWND button) {
  if (!IsPush(button)) return false;
  HWND focus = GetFocus();
  if (focus == button) return true;
  if (Kind(button) != BS_DEFPUSHBUTTON) return false;
  return !(IsPushButtonWindow(focus) && GetParent(focus) == GetParent(button));
}

// The push buttons of the parent redraw when the focus moves between them,
// since the default frame moves with it.
void RedrawPushSiblings(HWND button) {
  HWND parent = GetParent(button);
  if (parent == nullptr) return;
  for (HWND sibling : ControlsOf(parent))
    if (IsPushButtonWindow(sibling)) InvalidateRect(sibling, nullptr, FALSE);
}

void Click(HWND button, Button* state) {
  if (Kind(button) == BS_AUTOCHECKBOX) {
    state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(button, nullptr, FALSE);
  }
  HWND parent = GetParent(button);
  if (parent != nullptr) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
}

void PaintPush(HWND button, HDC dc, const Button* state, const RECT& client, const char* text) {
  RECT r = client;
  FillWithColor(dc, r, COLOR_BTNFACE);
  if (ShowsDefault(button)) {
    DrawFrame(dc, r, COLOR_3DDKSHADOW);
    InflateRect(&r, -1, -1);
  }
  if (state->pushed) {
    DrawFrame(dc, r, COLOR_BTNSHADOW);
  } else {
    DrawRaisedEdge(dc, r);
  }
  RECT label = client;
  if (state->pushed) OffsetRect(&label, 1, 1);
  DrawTextA(dc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == button) {
    RECT mark = client;
    InflateRect(&mark, -4, -4);
    DrawFocusMark(dc, mark);
  }
}

constexpr int kCheckBox = 13;

void PaintCheck(HWND button, HDC dc, const Button* state, const RECT& client, const char* text) {
  FillWithColor(dc, client, COLOR_BTNFACE);
  int top = (client.bottom - client.top - kCheckBox) / 2;
  RECT box{0, top, kCheckBox, top + kCheckBox};
  DrawSunkenEdge(dc, box);
  RECT inside{2, top + 2, kCheckBox - 2, top + kCheckBox - 2};
  FillWithColor(dc, inside, state->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state->check == BST_CHECKED) {
    // The classic tick: seven columns, three pixels tall, bottom at the third.
    static const int kRise[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
      int y = inside.top + 1 + kRise[i];
      FillWithColor(dc, RECT{inside.left + 1 + i, y, inside.left + 2 + i, y + 3}, COLOR_WINDOWTEXT);
    }
  }
  RECT label{kCheckBox + 4, client.top, client.right, client.bottom};
  DrawTextA(dc, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == button && text[0] != '\0') {
    RECT measured = label;
    DrawTextA(dc, text, -1, &measured, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    int height = measured.bottom - measured.top;
    RECT mark{label.left - 1, (client.bottom - height) / 2 - 1, measured.right + 1, (client.bottom + height) / 2 + 1};
    DrawFocusMark(dc, mark);
  }
}

void Paint(HWND button, Button* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(button, &client);
  char text[256];
  GetWindowTextA(button, text, sizeof text);
  HGDIOBJ oldFont = PrepareControlText(dc, state->font, IsWindowEnabled(button) != FALSE);
  if (IsPush(button)) {
    PaintPush(button, dc, state, client, text);
  } else {
    PaintCheck(button, dc, state, client, text);
  }
  SelectObject(dc, oldFont);
  EndPaint(button, &paint);
}

void SetPushed(HWND button, Button* state, bool pushed) {
  if (state->pushed == pushed) return;
  state->pushed = pushed;
  InvalidateRect(button, nullptr, FALSE);
}

bool Inside(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  return PtInRect(&client, p) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) AttachControlState<Button>(button);
  Button* state = ControlState<Button>(button);
  if (state == nullptr) return DefWindowProcA(button, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      DetachControlState<Button>(button);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
      if (!IsPush(button)) return DLGC_BUTTON;
      return DLGC_BUTTON | (Kind(button) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT:
      Paint(button, state);
      return 0;
    case WM_SETTEXT: {
      LRESULT done = DefWindowProcA(button, message, wParam, lParam);
      InvalidateRect(button, nullptr, FALSE);
      return done;
    }
    case WM_ENABLE:
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      RedrawPushSiblings(button);
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      state->spaceDown = false;
      if (!state->tracking) SetPushed(button, state, false);
      RedrawPushSiblings(button);
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != button) SetFocus(button);
      SetCapture(button);
      state->tracking = true;
      SetPushed(button, state, true);
      return 0;
    case WM_MOUSEMOVE:
      if (state->tracking) SetPushed(button, state, Inside(button, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (!state->tracking) return 0;
      state->tracking = false;
      ReleaseCapture();
      SetPushed(button, state, false);
      if (Inside(button, lParam)) Click(button, state);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !state->tracking) {
        state->spaceDown = true;
        SetPushed(button, state, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && state->spaceDown) {
        state->spaceDown = false;
        SetPushed(button, state, false);
        Click(button, state);
        return 0;
      }
      break;
    case WM_CHAR:
      return 0;
    case BM_CLICK:
      Click(button, state);
      return 0;
    case BM_GETCHECK:
      return state->check;
    case BM_SETCHECK:
      state->check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case BM_GETSTATE:
      return state->check | (state->pushed ? BST_PUSHED : 0) | (GetFocus() == button ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(button, state, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      SetWindowLongA(button, GWL_STYLE,
                     static_cast<LONG>((GetWindowLongA(button, GWL_STYLE) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (LOWORD(lParam) != 0) InvalidateRect(button, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(button, message, wParam, lParam);
}

}  // namespace

bool RegisterButtonClass() { return RegisterSystemClass("BUTTON", ButtonProc, CS_DBLCLKS, sizeof(LONG_PTR)); }

}  // namespace platform
