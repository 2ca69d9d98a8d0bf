// The "STATIC" class: a label (left, centred or right-aligned text, wrapped
// at word breaks; "&" marks a mnemonic unless SS_NOPREFIX), or an icon
// (SS_ICON) drawn at its top-left corner. Both sit on the button face.
#include "dialog_parts.h"

namespace platform {
namespace {

// Each control gets its own state when WM_NCCREATE attaches it; it is dropped at WM_NCDESTROY. The
// handles are only stored and never freed here.
struct Static {
  HFONT font = nullptr;
  HICON icon = nullptr;
};

// Maps the static style to DrawText flags. Every type but SS_CENTER, SS_RIGHT and
// SS_LEFTNOWORDWRAP, SS_LEFT included, falls to left-aligned wrapping. For example, SS_CENTER |
// SS_NOPREFIX gives DT_NOPREFIX | DT_CENTER | DT_WORDBREAK.
UINT TextFormat(DWORD style) {
  UINT format = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      return format | DT_CENTER | DT_WORDBREAK;
    case SS_RIGHT:
      return format | DT_RIGHT | DT_WORDBREAK;
    case SS_LEFTNOWORDWRAP:
      return format | DT_LEFT;
    default:
      return format | DT_LEFT | DT_WORDBREAK;
  }
}

void Paint(HWND control, Static* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(control, &client);
  // The whole client area is filled first, which is why WM_ERASEBKGND can skip erasing.
  FillWithColor(dc, client, COLOR_BTNFACE);
  DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  if ((style & SS_TYPEMASK) == SS_ICON) {
    if (state->icon != nullptr) DrawIcon(dc, 0, 0, state->icon);
  } else {
    // Text longer than 1023 bytes is cut off when drawn.
    char text[1024];
    GetWindowTextA(control, text, sizeof text);
    HGDIOBJ oldFont = PrepareControlText(dc, state->font, IsWindowEnabled(control) != FALSE);
    DrawTextA(dc, text, -1, &client, TextFormat(style));
    SelectObject(dc, oldFont);
  }
  EndPaint(control, &paint);
}

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // State is attached before the lookup, so WM_NCCREATE already finds it; messages with no state
  // go straight to DefWindowProcA.
  if (message == WM_NCCREATE) AttachControlState<Static>(control);
  Static* state = ControlState<Static>(control);
  if (state == nullptr) return DefWindowProcA(control, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      DetachControlState<Static>(control);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(control, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(control, state);
      return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default procedure stores the text or the enabled flag before the repaint is asked for;
      // WM_ENABLE then answers 0.
      LRESULT done = DefWindowProcA(control, message, wParam, lParam);
      InvalidateRect(control, nullptr, FALSE);
      return message == WM_SETTEXT ? done : 0;
    }
    case STM_SETICON: {
      // The previous icon goes back to the caller.
      HICON old = state->icon;
      state->icon = reinterpret_cast<HICON>(wParam);
      InvalidateRect(control, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state->icon);
    default:
      break;
  }
  return DefWindowProcA(control, message, wParam, lParam);
}

}  // namespace

// No CS_DBLCLKS, so a static never receives double-click messages.
bool RegisterStaticClass() { return RegisterSystemClass("STATIC", StaticProc, 0, sizeof(LONG_PTR)); }

}  // namespace platform
