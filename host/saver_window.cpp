// The saver window and the thread's one message loop: a topmost popup over
// the display for the full-screen saver, or a child filling the host's
// window in preview.
#include "host/saver_host.h"

namespace {

const UINT kSaverClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
const DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD kPreviewStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
// The saver's own icon, the one its settings dialog shows.
const char kClassIconName[] = "SSAVERICON";

// A full-screen saver of another run is showing: it comes to the front and
// this run shows nothing.
bool RaiseRunningSaver() {
  HWND running = FindWindowA(kSaverClassName, kSaverTitle);
  if (running == nullptr || !IsWindow(running)) return false;
  SetForegroundWindow(running);
  return true;
}

}  // namespace

RECT DisplayArea() {
  RECT area{};
  HDC screen = GetDC(nullptr);
  GetClipBox(screen, &area);
  ReleaseDC(nullptr, screen);
  return area;
}

int RunSaver(HWND parent) {
  WNDCLASSA saverClass{};
  saverClass.hIcon = LoadIconA(saverHost.saverInstance, kClassIconName);
  saverClass.style = kSaverClassStyle;
  saverClass.lpfnWndProc = SaverClassProc;
  saverClass.hInstance = saverHost.saverInstance;
  saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  saverClass.lpszClassName = kSaverClassName;

  DWORD exStyle = 0, style = 0;
  LPCSTR title = nullptr;
  RECT area{};
  if (parent != nullptr) {
    GetClientRect(parent, &area);
    area.left = area.top = 0;
    saverHost.previewMode = true;
    style = kPreviewStyle;
    title = kPreviewTitle;
  } else {
    area = DisplayArea();
    exStyle = WS_EX_TOPMOST;
    style = kFullScreenStyle;
    title = kSaverTitle;
    if (RaiseRunningSaver()) return 0;
    LoadPasswordVerifier();
  }

  saverHost.autoPlayMessage = saverHost.isWin9x ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0;

  if (RegisterClassA(&saverClass) != 0) {
    saverHost.saverWindow =
        CreateWindowExA(exStyle, kSaverClassName, title, style, area.left, area.top, area.right - area.left,
                        area.bottom - area.top, parent, nullptr, saverHost.saverInstance, nullptr);
  }

  int result = kNoWindowExitCode;
  if (saverHost.saverWindow != nullptr) {
    if (!saverHost.previewMode) SetForegroundWindow(saverHost.saverWindow);
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The saver window's destruction posts the quit message with 0.
    if (msg.message == WM_QUIT) result = static_cast<int>(msg.wParam);
  }
  UnloadPasswordVerifier();
  return result;
}
