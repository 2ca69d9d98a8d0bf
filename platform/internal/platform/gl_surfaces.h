// What the drawing services and the live object counts need of the GL
// windows' surfaces (platform/wgl owns them).
#pragma once

#include "win32/types.h"

namespace platform::wgl {

// GDI is about to draw through the window's device context. A window whose
// frames go straight to the display (on X11) would hide that drawing: its
// last frame is read back into the store, its native window goes, and its
// later frames go through the store too, where GDI drawing shows over them.
void BringFrameToStore(HWND window);

// GDI drew `rect` (store coordinates) through window `drawn`: a frame read
// back into the same store there is read back whole next time.
void StoreDrawnOver(HWND drawn, const RECT& rect);

// The EGL surfaces the windows hold now (pbuffers and window surfaces).
// The surfaces belong to the drawing thread: read them there.
int LiveSurfaceCount();

}  // namespace platform::wgl
