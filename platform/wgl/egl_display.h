// The one EGL display of the process: Mesa's surfaceless platform, which
// needs no window system (llvmpipe without a GPU, the GPU's render node
// where there is one), with pbuffers rendered by desktop OpenGL; its X11
// platform when the windows are X11 windows. Each pixel
// format the display offers renders through the configuration with its depth
// and stencil bits, so a window gets the buffers its format describes.
#pragma once

#include <EGL/egl.h>

#include <cstdint>

namespace platform::wgl {

struct EglDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  // The X11 platform instead of the surfaceless one: on the sdl backend on
  // X11, where windows drawn by OpenGL present straight into X11 windows.
  bool x11 = false;
};

// The display, initialised on first use; EGL_NO_DISPLAY when EGL cannot
// give one (every wgl call then fails as the platform's do).
const EglDisplay& Egl();

// The 8-bit RGBA pbuffer configuration (on X11 an 8-bit RGB one that draws
// into windows too, when there is one) with exactly these depth and stencil
// bits, else the one with the fewest bits that still holds them; null when
// there is none.
EGLConfig EglConfigFor(int depthBits, int stencilBits);

// The X11 visual of a configuration that can draw into X11 windows, else 0.
uint64_t WindowVisualOf(EGLConfig config);

}  // namespace platform::wgl
