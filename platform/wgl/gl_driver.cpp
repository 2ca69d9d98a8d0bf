/*
 * Picks the driver for a new GL context. GLIMMER_SNAPSHOT and GLIMMER_GL are each read once into
 * function-local statics, so later changes to the environment go unseen.
 */
#include "gl_driver.h"

#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/window_canvas.h"

namespace platform::wgl {

bool SnapshotsWanted() {
  static const bool wanted = [] {
    const char* value = getenv("GLIMMER_SNAPSHOT");
    return value != nullptr && *value != '\0';
  }();
  return wanted;
}

GlDriver& DriverFor(HWND window, const BufferBits& bits) {
  static const bool eglAsked = [] {
    const char* value = getenv("GLIMMER_GL");
    return value != nullptr && std::strcmp(value, "egl") == 0;
  }();
  WindowCanvas canvas;
  if (eglAsked || SnapshotsWanted() || !GetWindowCanvas(window, &canvas) ||
      CurrentBackend().InForeignWindow(canvas.root))
    return EglDriver();
  GlDriver* glx = GlxDriver();
  // GLX is taken only when it opened and has a visual for these bits; anything else falls back to
  // EGL.
  return glx != nullptr && glx->WindowVisual(bits) != 0 ? *glx : EglDriver();
}

}  // namespace platform::wgl
