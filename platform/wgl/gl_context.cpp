// wglCreateContext and friends over the drivers' contexts.
#include "gl_context.h"

#include <cstring>
#include <memory>

#include "pixel_format.h"
#include "platform/handle_table.h"
#include "window_surface.h"

namespace platform::wgl {
namespace {

// The buffer bits are kept so that wglMakeCurrent can refuse a window whose depth or stencil bits
// differ from those the context was made for.
struct ContextRecord {
  GlContext context;
  BufferBits bits;  // of the format it renders
};

// Allocated once and never freed, so contexts stay reachable even while statics are being
// destroyed at exit.
HandleTable<ContextRecord>& Contexts() {
  static HandleTable<ContextRecord>* contexts = new HandleTable<ContextRecord>(HandleKind::kGlContext);
  return *contexts;
}

// Each thread has its own binding, so making a context current on one thread leaves every other
// thread's binding alone.
thread_local Current current;

// The shared pointer keeps the record alive while a caller uses it, even if the context is removed
// meanwhile.
std::shared_ptr<ContextRecord> RecordOf(HGLRC context) { return Contexts().Find(HandleValue(context)); }

}  // namespace

const Current& CurrentBinding() { return current; }

// An unknown handle gives an empty GlContext whose driver is null, which CurrentDriver passes on
// when nothing is bound.
GlContext ContextOf(HGLRC context) {
  std::shared_ptr<ContextRecord> found = RecordOf(context);
  return found == nullptr ? GlContext{} : found->context;
}

GlDriver* CurrentDriver() { return ContextOf(current.context).driver; }

// Keeps at most one driver with a current context on this thread; the GLX driver is checked only
// once it has been opened.
void ReleaseOtherDrivers(const GlDriver* keep) {
  for (GlDriver* driver : {&EglDriver(), OpenedGlxDriver()})
    if (driver != nullptr && driver != keep && driver->CurrentContext() != nullptr) driver->MakeCurrent(0, nullptr);
}

}  // namespace platform::wgl

using namespace platform::wgl;

// Dead surfaces are released before a new context is made; when the window's own driver cannot
// make one, EGL is tried, and if no handle is left the native context is destroyed again.
HGLRC wglCreateContext(HDC dc) {
  HWND window = WindowOfDc(dc);
  BufferBits bits;
  // As on the platform, a context needs a window whose pixel format is set.
  if (window == nullptr || !WindowBufferBits(window, &bits)) return nullptr;
  ReleaseDeadSurfaces();
  GlContext made{&DriverFor(window, bits), nullptr};
  made.native = made.driver->CreateContext(bits);
  if (made.native == nullptr && made.driver != &EglDriver()) {
    made.driver = &EglDriver();
    made.native = made.driver->CreateContext(bits);
  }
  if (made.native == nullptr) return nullptr;
  uintptr_t handle = Contexts().Add(ContextRecord{made, bits});
  if (handle == 0) {
    made.driver->DestroyContext(made.native);
    return nullptr;
  }
  return reinterpret_cast<HGLRC>(handle);
}

// Unbinds first only when the context is current on this thread.
BOOL wglDeleteContext(HGLRC context) {
  std::shared_ptr<ContextRecord> found = RecordOf(context);
  if (found == nullptr) return FALSE;
  if (current.context == context) wglMakeCurrent(nullptr, nullptr);
  // The surfaces it drew into go first: a driver may keep them for it.
  ForgetContext(context);
  found->context.driver->DestroyContext(found->context.native);
  Contexts().Remove(platform::HandleValue(context));
  return TRUE;
}

// A null context clears the binding and releases every driver, returning TRUE even when nothing
// was bound. The other drivers are released before this driver's MakeCurrent, so two drivers never
// hold current contexts at once.
BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  if (context == nullptr) {
    ReleaseOtherDrivers(nullptr);
    current = Current{};
    return TRUE;
  }
  std::shared_ptr<ContextRecord> found = RecordOf(context);
  HWND window = WindowOfDc(dc);
  BufferBits bits;
  if (found == nullptr || window == nullptr || !WindowBufferBits(window, &bits)) return FALSE;
  // The context renders the format it was made for; a window of another
  // cannot take it (as on the platform).
  if (bits.depth != found->bits.depth || bits.stencil != found->bits.stencil) return FALSE;
  GlDriver& driver = *found->context.driver;
  bool replaced = false;
  GlSurface surface = SurfaceForWindow(window, driver, &replaced);
  if (surface == 0) return FALSE;
  ReleaseOtherDrivers(&driver);
  if (!driver.MakeCurrent(surface, found->context.native)) return FALSE;
  current = Current{context, dc, window};
  NoteWindowContext(window, context);
  return TRUE;
}

HGLRC wglGetCurrentContext() { return current.context; }

HDC wglGetCurrentDC() { return current.dc; }

namespace {

// Turns position and size into a rectangle: (10, 20, 30, 40) becomes {10, 20, 40, 60}. It is
// dropped when no window is current or either size is not positive.
void APIENTRY AddSwapHintRect(int x, int y, int width, int height) {
  if (current.window != nullptr && width > 0 && height > 0)
    AddSwapHint(current.window, RECT{x, y, x + width, y + height});
}

}  // namespace

// glAddSwapHintRectWIN is answered here; every other name goes to the current driver, or to EGL
// when no context is bound.
FARPROC wglGetProcAddress(LPCSTR name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "glAddSwapHintRectWIN") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&AddSwapHintRect));
  GlDriver* driver = CurrentDriver();
  return reinterpret_cast<FARPROC>((driver != nullptr ? driver : &EglDriver())->ProcAddress(name));
}
