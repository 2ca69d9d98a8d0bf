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

void TakeCursorReference() { saverHost.cursorReferenceTaken = GetCursorPos(&saverHost.savedCursorPos) != FALSE; }

// The mouse has moved when the pointer, read from the system rather than
// from the message, is more than the threshold away from the reference.
// Small moves leave the reference where it is, so they add up. Where the
// reference could not be taken yet, the first move takes it.
void ApplyMouseMoveRule(HWND window) {
  if (!saverHost.cursorReferenceTaken) {
    TakeCursorReference();
    return;
  }
  POINT now{};
  GetCursorPos(&now);
  LONG dx = now.x - saverHost.savedCursorPos.x, dy = now.y - saverHost.savedCursorPos.y;
  DWORD distance = static_cast<DWORD>(dx < 0 ? -dx : dx) + static_cast<DWORD>(dy < 0 ? -dy : dy);
  if (distance > saverHost.mouseMoveThreshold) {
    PostClose(window);
    saverHost.savedCursorPos = now;
  }
}

void DetachInputMethod(HWND window) {
  saverHost.imeModule = GetModuleHandleA("IMM32.DLL");
  if (saverHost.imeModule == nullptr) return;
  saverHost.associateContext =
      ExportAs<AssociateContextProc>(GetProcAddress(saverHost.imeModule, "ImmAssociateContext"));
  if (saverHost.associateContext != nullptr) saverHost.savedInputContext = saverHost.associateContext(window, nullptr);
}

void RestoreInputMethod(HWND window) {
  if (saverHost.imeModule != nullptr && saverHost.associateContext != nullptr && saverHost.savedInputContext != nullptr)
    saverHost.associateContext(window, saverHost.savedInputContext);
}

}  // namespace

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      DetachInputMethod(window);
      TakeCursorReference();
      if (!saverHost.previewMode) HideCursor();
      break;
    case WM_DESTROY:
      RestoreInputMethod(window);
      PostQuitMessage(0);
      break;
    case WM_SETTEXT:
      return 0;  // the title never changes
    case WM_PAINT:
      if (saverHost.closing) return DefWindowProcA(window, message, wParam, lParam);
      if (!saverHost.previewMode) HideCursor();
      break;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (saverHost.previewMode) {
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
      if (!saverHost.previewMode && (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE))
        return 0;
      break;
    case WM_TIMER:
      if (saverHost.closing) return 0;
      Sleep(0);
      break;
    default:
      if (saverHost.closing && IsCloseInput(message)) return DefWindowProcA(window, message, wParam, lParam);
      break;
  }
  return ScreenSaverProc(window, message, wParam, lParam);
}

LRESULT CALLBACK SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!saverHost.previewMode && !saverHost.closing) {
    bool rulesApply = true;
    if (message == WM_CLOSE) {
      if (saverHost.isWin9x && !ConfirmClose(window)) {
        TakeCursorReference();
        return 0;
      }
      rulesApply = false;
    } else if (message == WM_APP && saverHost.isWin9x) {
      return saverHost.verifyPassword != nullptr ? saverHost.verifyPassword(window) : 1;
    } else if (message == WM_APP || saverHost.verifying) {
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
  if (saverHost.autoPlayMessage != 0 && message == saverHost.autoPlayMessage) {
    // A nonzero answer asks the shell to cancel AutoPlay.
    PostClose(window);
    return saverHost.verifyPassword != nullptr ? 1 : 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

BOOL ConfirmClose(HWND window) {
  if (saverHost.verifying) return FALSE;
  if (saverHost.verifyPassword == nullptr) {
    saverHost.closing = 1;
    return TRUE;
  }
  DWORD now = GetTickCount();
  if (saverHost.lastVerifyTick != 0xFFFFFFFF && now - saverHost.lastVerifyTick < kVerifyQuietMs) return FALSE;
  saverHost.verifying = true;
  // The saver's own timers wait while the user answers.
  MSG waiting;
  PeekMessageA(&waiting, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  PeekMessageA(&waiting, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  LRESULT result = SendMessageA(window, WM_APP, 0, 0);
  saverHost.closing = static_cast<DWORD>(result);
  saverHost.verifying = false;
  if (result == 0) HideCursor();
  saverHost.lastVerifyTick = GetTickCount();
  return saverHost.closing;
}
