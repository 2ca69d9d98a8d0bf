// The EGL driver: contexts of desktop OpenGL with the compatibility
// profile, since the engine draws with the fixed pipeline.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "egl_display.h"
#include "gl_driver.h"

namespace platform::wgl {
namespace {

EGLSurface AsEgl(GlSurface surface) { return reinterpret_cast<EGLSurface>(static_cast<uintptr_t>(surface)); }
GlSurface FromEgl(EGLSurface surface) { return static_cast<GlSurface>(reinterpret_cast<uintptr_t>(surface)); }

class EglGlDriver final : public GlDriver {
 public:
  const char* Name() const override { return "egl"; }

  void* CreateContext(const BufferBits& bits) override {
    EGLConfig config = EglConfigFor(bits.depth, bits.stencil);
    if (Egl().display == EGL_NO_DISPLAY || config == nullptr) return nullptr;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                    EGL_NONE};
    EGLContext context = eglCreateContext(Egl().display, config, EGL_NO_CONTEXT, compatibility);
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(Egl().display, config, EGL_NO_CONTEXT, nullptr);
    return context == EGL_NO_CONTEXT ? nullptr : context;
  }

  void DestroyContext(void* context) override { eglDestroyContext(Egl().display, context); }

  uint64_t WindowVisual(const BufferBits& bits) override {
    return WindowVisualOf(EglConfigFor(bits.depth, bits.stencil));
  }

  GlSurface CreateWindowSurface(const BufferBits& bits, uint64_t nativeWindow) override {
    EGLSurface made = eglCreateWindowSurface(Egl().display, EglConfigFor(bits.depth, bits.stencil),
                                             static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    if (made == EGL_NO_SURFACE) return 0;
    // The frame stays in the back buffer after a swap, for BringFrameToStore
    // (Mesa's software path keeps it anyway; a driver that cannot refuses).
    eglSurfaceAttrib(Egl().display, made, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    return FromEgl(made);
  }

  GlSurface CreatePbuffer(const BufferBits& bits, int width, int height) override {
    EGLConfig config = EglConfigFor(bits.depth, bits.stencil);
    if (config == nullptr) return 0;
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    return FromEgl(eglCreatePbufferSurface(Egl().display, config, size));
  }

  // EGL keeps a surface that is still current until it is released.
  void DestroySurface(GlSurface surface) override { eglDestroySurface(Egl().display, AsEgl(surface)); }

  bool MakeCurrent(GlSurface surface, void* context) override {
    if (Egl().display == EGL_NO_DISPLAY) return false;
    eglBindAPI(EGL_OPENGL_API);
    if (context == nullptr) return eglMakeCurrent(Egl().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return eglMakeCurrent(Egl().display, AsEgl(surface), AsEgl(surface), context);
  }

  GlSurface CurrentSurface() override { return FromEgl(eglGetCurrentSurface(EGL_DRAW)); }
  void* CurrentContext() override { return eglGetCurrentContext(); }

  void Swap(GlSurface surface) override { eglSwapBuffers(Egl().display, AsEgl(surface)); }

  // EGL on X11 has no way to present a part of a frame here.
  bool SwapBox(GlSurface, const RECT&) override { return false; }

  void* ProcAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
};

}  // namespace

GlDriver& EglDriver() {
  static EglGlDriver* driver = new EglGlDriver;
  return *driver;
}

}  // namespace platform::wgl
