// Each window rendered by OpenGL has a pbuffer of its client size; it is
// made again when the window's size changes, and released once the window
// is gone. SwapBuffers reads it back into the window's backing store: the
// box the swap hints name, while the store holds the rest of the frame
// before (the whole frame first, after a move, after GDI drew there, and
// every 40 presents). On
// X11 windows (the sdl backend) a window's surface draws instead into a
// native window over its client area, and SwapBuffers presents it with no
// read-back.
#pragma once

#include "gl_driver.h"
#include "platform/gl_surfaces.h"
#include "win32/wgl.h"

namespace platform::wgl {

// The window's surface made by `driver` (a pbuffer at its current client
// size, or one drawing into a native window); 0 when it cannot be made.
// `replaced` tells that a new surface took the old one's place.
GlSurface SurfaceForWindow(HWND window, GlDriver& driver, bool* replaced);

// Remembers the context last drawn into the window, so that a swap with
// another context current (or none) still reads the right surface.
void NoteWindowContext(HWND window, HGLRC context);

// Adds a rectangle (GL window coordinates) to what the window's next
// present must show.
void AddSwapHint(HWND window, const RECT& box);

// Forgets a deleted context wherever it was noted.
void ForgetContext(HGLRC context);

// Releases the surfaces of windows that no longer exist.
void ReleaseDeadSurfaces();

}  // namespace platform::wgl
