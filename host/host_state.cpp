// The saver host's state, one set per process, with its values at start.
#include "host/saver_host.h"

HINSTANCE saverInstance = nullptr;
bool isWin9x = false;
bool previewMode = false;
HWND saverWindow = nullptr;
UINT autoPlayMessage = 0;  // 0 matches no message
DWORD closing = 0;
bool verifying = false;
DWORD lastVerifyTick = 0xFFFFFFFF;  // no verification yet
POINT savedCursorPos = {0, 0};
DWORD mouseMoveThreshold = 4;
HMODULE imeModule = nullptr;
AssociateContextProc associateContext = nullptr;
InputContext savedInputContext = nullptr;
HMODULE passwordModule = nullptr;
VerifyPasswordProc verifyPassword = nullptr;
