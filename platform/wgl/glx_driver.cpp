// The GLX driver, over a display connection of its own (as Mesa's EGL keeps
// one): the windows it draws into are made on the backend's connection, which
// syncs after making them. Mesa's software path presents a window's back
// buffer through MIT-SHM, and GLX_MESA_copy_sub_buffer copies a part of it.
// Called by name (libGL exports it) rather than looked up, so that a preloaded
// present counter sees it as it sees glXSwapBuffers.
#define GLX_GLXEXT_PROTOTYPES
#include <GL/glx.h>
#include <GL/glxext.h>

#include <atomic>
#include <cstring>
#include <map>
#include <utility>

#include "gl_driver.h"
#include "platform/backend.h"

namespace platform::wgl {
namespace {

Display* glxDisplay = nullptr;
XErrorHandler earlierHandler = nullptr;

// Xlib reports errors to one handler for every connection, and its default
// ends the process. A window the driver draws into can go under it (a
// preview host destroying its window takes our child with it): an error on
// the driver's own connection is not fatal; the rest go where they went.
int IgnoreGlxErrors(Display* display, XErrorEvent* error) {
  if (display == glxDisplay) return 0;
  return earlierHandler != nullptr ? earlierHandler(display, error) : 0;
}

int Attribute(Display* display, GLXFBConfig config, int name) {
  int value = 0;
  glXGetFBConfigAttrib(display, config, name, &value);
  return value;
}

class GlxGlDriver final : public GlDriver {
 public:
  // Null unless the display offers GLX 1.3 or later.
  static GlxGlDriver* Open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase) || !glXQueryVersion(display, &major, &minor) || major < 1 ||
        (major == 1 && minor < 3)) {
      XCloseDisplay(display);
      return nullptr;
    }
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    bool copySubBuffer = extensions != nullptr && std::strstr(extensions, "GLX_MESA_copy_sub_buffer") != nullptr;
    glxDisplay = display;
    earlierHandler = XSetErrorHandler(IgnoreGlxErrors);
    return new GlxGlDriver(display, copySubBuffer);
  }

  const char* Name() const override { return "glx"; }

  void* CreateContext(const BufferBits& bits) override {
    GLXFBConfig config = ConfigFor(bits);
    if (config == nullptr) return nullptr;
    // A context of the classic kind has the compatibility profile.
    return glXCreateNewContext(display_, config, GLX_RGBA_TYPE, nullptr, True);
  }

  void DestroyContext(void* context) override { glXDestroyContext(display_, static_cast<GLXContext>(context)); }

  uint64_t WindowVisual(const BufferBits& bits) override {
    GLXFBConfig config = ConfigFor(bits);
    return config != nullptr ? static_cast<uint64_t>(Attribute(display_, config, GLX_VISUAL_ID)) : 0;
  }

  GlSurface CreateWindowSurface(const BufferBits& bits, uint64_t nativeWindow) override {
    GLXFBConfig config = ConfigFor(bits);
    if (config == nullptr) return 0;
    return Note(glXCreateWindow(display_, config, static_cast<::Window>(nativeWindow), nullptr), true);
  }

  GlSurface CreatePbuffer(const BufferBits& bits, int width, int height) override {
    GLXFBConfig config = ConfigFor(bits);
    if (config == nullptr) return 0;
    const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, True, None};
    return Note(glXCreatePbuffer(display_, config, size), false);
  }

  void DestroySurface(GlSurface surface) override {
    auto kind = kinds_.find(surface);
    if (kind == kinds_.end()) return;
    if (kind->second == Kind::kWindow)
      glXDestroyWindow(display_, surface);
    else
      glXDestroyPbuffer(display_, surface);
    kinds_.erase(kind);
  }

  bool MakeCurrent(GlSurface surface, void* context) override {
    if (context == nullptr) return glXMakeContextCurrent(display_, None, None, nullptr);
    return glXMakeContextCurrent(display_, surface, surface, static_cast<GLXContext>(context));
  }

  GlSurface CurrentSurface() override { return glXGetCurrentDrawable(); }
  void* CurrentContext() override { return glXGetCurrentContext(); }

  void Swap(GlSurface surface) override { glXSwapBuffers(display_, surface); }

  bool SwapBox(GlSurface surface, const RECT& box) override {
    if (!copySubBuffer_) return false;
    glXCopySubBufferMESA(display_, surface, box.left, box.top, box.right - box.left, box.bottom - box.top);
    return true;
  }

  void* ProcAddress(const char* name) override {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  }

 private:
  enum class Kind { kWindow, kPbuffer };

  // Surfaces are told apart when destroyed: GLX has a call for each kind.
  GlSurface Note(GlSurface surface, bool window) {
    if (surface != 0) kinds_[surface] = window ? Kind::kWindow : Kind::kPbuffer;
    return surface;
  }

  GlxGlDriver(Display* display, bool copySubBuffer) : display_(display), copySubBuffer_(copySubBuffer) {}

  // The double-buffered 8-bit RGB configuration (no alpha, so its visual is
  // the screen's usual 24-bit one, read back with the rest of the screen)
  // that draws windows and pbuffers, with no multisampling and no caveat,
  // and exactly these depth and stencil bits, else the fewest that hold
  // them; null when there is none.
  GLXFBConfig ConfigFor(const BufferBits& bits) {
    auto key = std::make_pair(bits.depth, bits.stencil);
    auto found = configs_.find(key);
    if (found != configs_.end()) return found->second;
    const int wanted[] = {GLX_DRAWABLE_TYPE,
                          GLX_WINDOW_BIT | GLX_PBUFFER_BIT,
                          GLX_RENDER_TYPE,
                          GLX_RGBA_BIT,
                          GLX_X_RENDERABLE,
                          True,
                          GLX_X_VISUAL_TYPE,
                          GLX_TRUE_COLOR,
                          GLX_DOUBLEBUFFER,
                          True,
                          GLX_RED_SIZE,
                          8,
                          GLX_GREEN_SIZE,
                          8,
                          GLX_BLUE_SIZE,
                          8,
                          GLX_DEPTH_SIZE,
                          bits.depth,
                          GLX_STENCIL_SIZE,
                          bits.stencil,
                          None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display_, DefaultScreen(display_), wanted, &count);
    GLXFBConfig best = nullptr;
    int bestExtra = 0;
    for (int i = 0; i < count; ++i) {
      GLXFBConfig c = configs[i];
      if (Attribute(display_, c, GLX_RED_SIZE) != 8 || Attribute(display_, c, GLX_GREEN_SIZE) != 8 ||
          Attribute(display_, c, GLX_BLUE_SIZE) != 8 || Attribute(display_, c, GLX_ALPHA_SIZE) != 0 ||
          Attribute(display_, c, GLX_SAMPLE_BUFFERS) != 0 || Attribute(display_, c, GLX_CONFIG_CAVEAT) != GLX_NONE ||
          Attribute(display_, c, GLX_VISUAL_ID) == 0)
        continue;
      int extra = (Attribute(display_, c, GLX_DEPTH_SIZE) - bits.depth) +
                  (Attribute(display_, c, GLX_STENCIL_SIZE) - bits.stencil) +
                  Attribute(display_, c, GLX_ACCUM_RED_SIZE) + Attribute(display_, c, GLX_AUX_BUFFERS);
      if (best == nullptr || extra < bestExtra) {
        best = c;
        bestExtra = extra;
      }
    }
    if (configs != nullptr) XFree(configs);
    configs_.emplace(key, best);
    return best;
  }

  Display* display_;
  bool copySubBuffer_;
  std::map<std::pair<int, int>, GLXFBConfig> configs_;
  std::map<GlSurface, Kind> kinds_;
};

}  // namespace

namespace {
std::atomic<GlDriver*> opened{nullptr};
}  // namespace

GlDriver* GlxDriver() {
  static GlxGlDriver* driver = [] {
    GlxGlDriver* made = CurrentBackend().X11Windows() ? GlxGlDriver::Open() : nullptr;
    opened = made;
    return made;
  }();
  return driver;
}

GlDriver* OpenedGlxDriver() { return opened; }

}  // namespace platform::wgl
