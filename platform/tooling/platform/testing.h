// The layer's test interface: what a person would do at the machine, done by
// a test on the headless backend (or by a backend on behalf of the system).
// Input arrives as if the hardware produced it, routed by the window system
// exactly as native input is.
#pragma once

#include <cstdint>

#include "platform/window_canvas.h"
#include "win32/types.h"

namespace platform {

enum class MouseButton { kLeft, kRight, kMiddle };

// The pointer moved to a screen position.
void InjectMouseMove(int x, int y);
// The pointer's place is not known: a system that tells it only to the
// window under it (Wayland) has not yet told it. GetCursorPos answers FALSE
// until the pointer is seen or moves.
void InjectPointerUnseen();
// The pointer is seen at a screen position without having moved: a window
// appeared under it, on such a system. The cursor position changes; when the
// place was not known, the window under it gets a WM_MOUSEMOVE, as a window
// shown under a known pointer does.
void InjectPointerSeen(int x, int y);
// A button went down or up at a screen position.
void InjectMouseButton(MouseButton button, bool down, int x, int y);
// A wheel turn (multiples of 120 a notch) at the pointer.
void InjectMouseWheel(int delta);
// A key went down or up; `virtualKey` is one of the VK_ values or a letter
// or digit in upper case; `scanCode` goes into lParam.
void InjectKey(UINT virtualKey, bool down, UINT scanCode = 0);

// The system's keyboard focus moved to the native window showing `root`
// (a window of ours with a store), or away from all of ours (null).
void InjectFocus(HWND root);

// A window of another program, as a preview host is: it has a screen
// rectangle but no procedure or store of ours. A child created in it gets a
// store of its own, placed over the host.
HWND CreateForeignWindow(const RECT& screen, uint64_t nativeId = 0);

// On the headless screen, the window of ours that the display gives the
// keyboard to: the shown root the window system last raised. As on a display
// with no window manager, the keyboard goes nowhere by itself when that root
// is hidden. Null on other backends.
HWND DisplayKeyboardRoot();

// The backend this process runs on: "headless", "sdl" or "wayland".
const char* BackendName();

// Whether the cursor is shown (SetCursor with null hides it).
bool CursorShown();

// Makes the primary screen the top-left `width` x `height` of the display,
// as on a machine with more than one monitor: the screen metrics give the
// primary screen, while the screen's device context still covers the whole
// display (0 x 0: the primary screen is the whole display again).
void SetPrimaryScreenSize(int width, int height);

// On the headless backend, the monitors become `list` (GLIMMER_MONITORS's
// form; null: the variable's again) and the window system is told, as a
// display tells it when a monitor comes, goes, moves or changes size: a
// changed layout posts WM_DISPLAYCHANGE to the top-level windows. On the
// loop's thread.
void SetHeadlessMonitors(const char* list);

// The screen-saver settings kept by SystemParametersInfoA.
bool ScreenSaverActiveSetting();
bool ScreenSaverRunningSetting();

// One pixel of the composed screen (0x00RRGGBB), for quick checks.
uint32_t ScreenPixel(int x, int y);

// Messages waiting in the queue (posted and input), for tests of ordering.
int PendingMessageCount();

}  // namespace platform
