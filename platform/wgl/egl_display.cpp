#include "egl_display.h"

#include <EGL/eglext.h>

#include <cstdint>

#include <map>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace platform::wgl {
namespace {

EGLint Attribute(EGLDisplay display, EGLConfig config, EGLint name) {
  EGLint value = 0;
  eglGetConfigAttrib(display, config, name, &value);
  return value;
}

// EGL sorts by colour depth before depth buffer, and may put a 10-10-10-2
// configuration first: pick by every attribute ourselves. A configuration
// that also draws into X11 windows has no alpha channel: its visual is then
// the screen's usual 24-bit one, and the window it draws into can be read
// back with the rest of the screen.
EGLConfig PickConfig(EGLDisplay display, int depthBits, int stencilBits, bool windows) {
  const EGLint surfaces = windows ? EGL_PBUFFER_BIT | EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
  const int alphaBits = windows ? 0 : 8;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, surfaces, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, alphaBits,
                           EGL_DEPTH_SIZE, depthBits, EGL_STENCIL_SIZE, stencilBits, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count < 1) return nullptr;
  std::vector<EGLConfig> configs(count);
  eglChooseConfig(display, wanted, configs.data(), count, &count);
  EGLConfig best = nullptr;
  int bestExtra = 0;
  for (int i = 0; i < count; ++i) {
    EGLConfig c = configs[i];
    if (Attribute(display, c, EGL_RED_SIZE) != 8 || Attribute(display, c, EGL_GREEN_SIZE) != 8 ||
        Attribute(display, c, EGL_BLUE_SIZE) != 8 || Attribute(display, c, EGL_ALPHA_SIZE) != alphaBits)
      continue;
    int extra = (Attribute(display, c, EGL_DEPTH_SIZE) - depthBits) +
                (Attribute(display, c, EGL_STENCIL_SIZE) - stencilBits);
    if (best == nullptr || extra < bestExtra) {
      best = c;
      bestExtra = extra;
    }
  }
  return best;
}

}  // namespace

const EglDisplay& Egl() {
  static EglDisplay egl = [] {
    EglDisplay e;
    if (CurrentBackend().X11Windows()) {
      // Mesa opens a connection of its own to the display SDL uses.
      EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
        e.display = display;
        e.x11 = true;
        return e;
      }
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return e;
    e.display = display;
    return e;
  }();
  return egl;
}

EGLConfig EglConfigFor(int depthBits, int stencilBits) {
  static std::map<std::pair<int, int>, EGLConfig> found;
  const EglDisplay& egl = Egl();
  if (egl.display == EGL_NO_DISPLAY) return nullptr;
  auto key = std::make_pair(depthBits, stencilBits);
  auto it = found.find(key);
  if (it == found.end()) {
    EGLConfig config = egl.x11 ? PickConfig(egl.display, depthBits, stencilBits, true) : nullptr;
    if (config == nullptr) config = PickConfig(egl.display, depthBits, stencilBits, false);
    it = found.emplace(key, config).first;
  }
  return it->second;
}

uint64_t WindowVisualOf(EGLConfig config) {
  const EglDisplay& egl = Egl();
  if (!egl.x11 || config == nullptr || !(Attribute(egl.display, config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT)) return 0;
  EGLint visual = Attribute(egl.display, config, EGL_NATIVE_VISUAL_ID);
  return visual > 0 ? static_cast<uint64_t>(visual) : 0;
}

}  // namespace platform::wgl
