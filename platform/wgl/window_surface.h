// Each window rendered by OpenGL has a pbuffer of its client size; it is
// made again when the window's size changes, and released once the window
// is gone. SwapBuffers reads it back into the window's backing store. On
// X11 windows (the sdl backend) a window's surface draws instead into a
// native window over its client area, and SwapBuffers presents it with no
// read-back.
#pragma once

#include <EGL/egl.h>

#include "win32/wgl.h"

namespace platform::wgl {

// The window's pbuffer at its current client size (EGL_NO_SURFACE when it
// cannot be made). `replaced` tells that a new surface took the old one's
// place.
EGLSurface SurfaceForWindow(HWND window, bool* replaced);

// Remembers the context last drawn into the window, so that a swap with
// another context current (or none) still reads the right surface.
void NoteWindowContext(HWND window, HGLRC context);

// Forgets a deleted context wherever it was noted.
void ForgetContext(HGLRC context);

// GDI is about to draw through the window's device context. A window whose
// frames go straight to the display (on X11) would hide that drawing: its
// last frame is read back into the store, its native window goes, and its
// later frames go through the store too, where GDI drawing shows over them.
void BringFrameToStore(HWND window);

// Releases the surfaces of windows that no longer exist.
void ReleaseDeadSurfaces();

// The EGL surfaces the windows hold now (pbuffers and window surfaces).
// The surfaces belong to the drawing thread: read them there.
int LiveSurfaceCount();

}  // namespace platform::wgl
