// The two procedures around the saver's own ScreenSaverProc that decide when
// the saver ends. SaverClassProc sees every message of the saver window
// first; SaverDefaultProc, which ScreenSaverProc calls in place of
// DefWindowProcA, holds the close rules. A rule never destroys the window
// itself: it posts WM_CLOSE, and the close is confirmed when it arrives
// (on the Windows 95/98 family through the password verifier).
#include "host/saver_host.h"

namespace {

void HideCursor() { SetCursor(nullptr); }

void PostClose(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

bool IsCloseInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return true;
  }
  return false;
}

// The mouse has moved when the pointer, read from the system rather than
// from the message, is more than the threshold away from the reference.
// Small moves leave the reference where it is, so they add up.
void ApplyMouseMoveRule(HWND window) {
  POINT now{};
  GetCursorPos(&now);
  LONG dx = now.x - savedCursorPos.x, dy = now.y - savedCursorPos.y;
  DWORD distance = static_cast<DWORD>(dx < 0 ? -dx : dx) + static_cast<DWORD>(dy < 0 ? -dy : dy);
  if (distance > mouseMoveThreshold) {
    PostClose(window);
    savedCursorPos = now;
  }
}

void DetachInputMethod(HWND window) {
  imeModule = GetModuleHandleA("IMM32.DLL");
  if (imeModule == nullptr) return;
  associateContext = ExportAs<AssociateContextProc>(GetProcAddress(imeModule, "ImmAssociateContext"));
  if (associateContext != nullptr) savedInputContext = associateContext(window, nullptr);
}

void RestoreInputMethod(HWND window) {
  if (imeModule != nullptr && associateContext != nullptr && savedInputContext != nullptr)
    associateContext(window, savedInputContext);
}

}  // namespace

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      DetachInputMethod(window);
      GetCursorPos(&savedCursorPos);
      if (!previewMode) HideCursor();
      break;
    case WM_DESTROY:
      RestoreInputMethod(window);
      PostQuitMessage(0);
      break;
    case WM_SETTEXT:
      return 0;  // the title never changes
    case WM_PAINT:
      if (closing) return DefWindowProcA(window, message, wParam, lParam);
      if (!previewMode) HideCursor();
      break;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (previewMode) {
        // Help asked over the preview is the host's to give.
        HWND parent = GetParent(window);
        if (parent != nullptr && IsWindow(parent))
          PostMessageA(parent, message, reinterpret_cast<WPARAM>(parent), lParam);
        return 1;
      }
      break;
    case WM_SYSCOMMAND:
      // Switching away and starting the system's saver are dropped while
      // the full-screen saver runs; wParam is compared whole.
      if (!previewMode && (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE))
        return 0;
      break;
    case WM_TIMER:
      if (closing) return 0;
      Sleep(0);
      break;
    default:
      if (closing && IsCloseInput(message)) return DefWindowProcA(window, message, wParam, lParam);
      break;
  }
  return ScreenSaverProc(window, message, wParam, lParam);
}

LRESULT CALLBACK SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!previewMode && !closing) {
    bool rulesApply = true;
    if (message == WM_CLOSE) {
      if (isWin9x && !ConfirmClose(window)) {
        GetCursorPos(&savedCursorPos);
        return 0;
      }
      rulesApply = false;
    } else if (message == WM_APP && isWin9x) {
      return verifyPassword != nullptr ? verifyPassword(window) : 1;
    } else if (message == WM_APP || verifying) {
      // The close rules wait while the verifier asks for the password.
      rulesApply = false;
    }
    if (rulesApply) {
      switch (message) {
        case WM_SHOWWINDOW:
          if (wParam != 0) HideCursor();
          break;
        case WM_ACTIVATEAPP:
          if (wParam == 0) PostClose(window);
          break;
        case WM_SETCURSOR:
          HideCursor();
          return 1;
        case WM_POWER:
          if (wParam == PWR_CRITICALRESUME) PostClose(window);
          break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_POWERBROADCAST:
          PostClose(window);
          break;
        case WM_MOUSEMOVE:
          ApplyMouseMoveRule(window);
          break;
      }
    }
  }
  if (autoPlayMessage != 0 && message == autoPlayMessage) {
    // A nonzero answer asks the shell to cancel AutoPlay.
    PostClose(window);
    return verifyPassword != nullptr ? 1 : 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

BOOL ConfirmClose(HWND window) {
  if (verifying) return FALSE;
  if (verifyPassword == nullptr) {
    closing = 1;
    return TRUE;
  }
  DWORD now = GetTickCount();
  if (lastVerifyTick != 0xFFFFFFFF && now - lastVerifyTick < kVerifyQuietMs) return FALSE;
  verifying = true;
  // The saver's own timers wait while the user answers.
  MSG waiting;
  PeekMessageA(&waiting, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  PeekMessageA(&waiting, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  LRESULT result = SendMessageA(window, WM_APP, 0, 0);
  closing = static_cast<DWORD>(result);
  verifying = false;
  if (result == 0) HideCursor();
  lastVerifyTick = GetTickCount();
  return closing;
}
