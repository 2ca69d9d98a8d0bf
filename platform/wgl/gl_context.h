// Rendering contexts and what is current on this thread.
#pragma once

#include "gl_driver.h"
#include "win32/wgl.h"

namespace platform::wgl {

// A context as its driver made it.
struct GlContext {
  GlDriver* driver = nullptr;
  void* native = nullptr;
};

struct Current {
  HGLRC context = nullptr;
  HDC dc = nullptr;
  HWND window = nullptr;
};

// What wglMakeCurrent made current on this thread.
const Current& CurrentBinding();

// The context of a handle; a null driver when it is stale.
GlContext ContextOf(HGLRC context);

// Releases what a driver other than `keep` (null: any) has current on this
// thread: a thread has one current context across EGL and GLX.
void ReleaseOtherDrivers(const GlDriver* keep);

}  // namespace platform::wgl
