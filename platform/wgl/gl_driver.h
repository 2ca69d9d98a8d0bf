// The two ways the layer renders OpenGL. EGL renders everywhere: pbuffers
// on the surfaceless platform (the headless backend), pbuffers and X11
// windows on its X11 platform. GLX renders into X11 windows only, where
// Mesa's software path presents through MIT-SHM and can copy a part of the
// back buffer (GLX_MESA_copy_sub_buffer), which EGL on X11 cannot. A
// context is made by one driver and keeps it; every surface it draws into
// (a window's, or a pbuffer when its frames go back through the store) is
// made by the same one.
#pragma once

#include <cstdint>

#include "win32/types.h"

namespace platform::wgl {

// The buffers a pixel format asks for beside 8-bit red, green and blue.
struct BufferBits {
  int depth = 0;
  int stencil = 0;
};

// A driver's surface (an EGLSurface or a GLX drawable); 0 is none.
using GlSurface = uint64_t;

class GlDriver {
 public:
  virtual ~GlDriver() = default;
  virtual const char* Name() const = 0;

  // A context rendering `bits` with the fixed pipeline; null when none.
  virtual void* CreateContext(const BufferBits& bits) = 0;
  virtual void DestroyContext(void* context) = 0;

  // The X11 visual of windows this driver draws `bits` into, 0 when it
  // draws into none.
  virtual uint64_t WindowVisual(const BufferBits& bits) = 0;
  // A surface drawing into an X11 window made with that visual; it follows
  // the window's size by itself. The back buffer outlives a swap.
  virtual GlSurface CreateWindowSurface(const BufferBits& bits, uint64_t nativeWindow) = 0;
  virtual GlSurface CreatePbuffer(const BufferBits& bits, int width, int height) = 0;
  virtual void DestroySurface(GlSurface surface) = 0;

  // Makes the context current on this thread drawing into and reading
  // from the surface; a null context releases what is current.
  virtual bool MakeCurrent(GlSurface surface, void* context) = 0;
  virtual GlSurface CurrentSurface() = 0;
  virtual void* CurrentContext() = 0;

  // Shows a window surface's back buffer.
  virtual void Swap(GlSurface surface) = 0;
  // Shows only `box` of it (GL window coordinates: from the bottom left);
  // false when the driver cannot, and nothing was shown.
  virtual bool SwapBox(GlSurface surface, const RECT& box) = 0;

  virtual void* ProcAddress(const char* name) = 0;
};

GlDriver& EglDriver();
// Null when the display has no GLX that renders windows.
GlDriver* GlxDriver();
// The GLX driver if GlxDriver opened it, else null (opening nothing).
GlDriver* OpenedGlxDriver();

// Whether snapshots of the screen are wanted (GLIMMER_SNAPSHOT): they are
// composed from the windows' stores, so GL frames go through the stores.
bool SnapshotsWanted();

// The driver for a new context rendering `bits` into `window`: GLX where
// GL windows are X11 windows whose frames go straight to the display, unless
// GLIMMER_GL is "egl" (for comparison); EGL for the rest. Windows in another
// program's window keep EGL too: when that window goes, GLX's software path
// reads the size of the GL window gone with it as whatever its stack held
// (and may clear gigabytes), where EGL's fails cleanly.
GlDriver& DriverFor(HWND window, const BufferBits& bits);

// The driver whose context is current on this thread, else null.
GlDriver* CurrentDriver();

}  // namespace platform::wgl
