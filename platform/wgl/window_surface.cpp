#include "window_surface.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "gl_context.h"
#include "pixel_format.h"
#include "platform/backend.h"
#include "platform/window_canvas.h"
#include "win32/user.h"

namespace platform::wgl {
namespace {

struct WindowSurface {
  GlDriver* driver = nullptr;  // the one that made the surface
  GlSurface surface = 0;
  int width = 0;
  int height = 0;
  HGLRC lastContext = nullptr;
  std::vector<uint32_t> rows;  // the frame as read, bottom row first; kept between swaps
  // Presented straight to the display: the backend's native window the
  // surface draws into (0: a pbuffer read back into the store), and where
  // it sits in the root's store.
  uint64_t nativeWindow = 0;
  RECT area{};
  // GDI drew through the window: its frames go through the store from now on.
  bool readBack = false;
  // What the next present must show, from the swap hints (GL window
  // coordinates), when `hinted`.
  RECT hint{};
  bool hinted = false;
  // Presents of a part until the next whole one. Straight to the display: a
  // new or moved native window holds nothing yet, and one that another
  // window covered lost what lay under it (the backend says so:
  // GlWindowUncovered). Read back into the store: a new pbuffer, a frame
  // placed elsewhere in the store, and GDI drawing over the frame's place
  // (StoreDrawnOver) leave the store outside the changed box stale. A whole
  // frame comes now and then as well, for losses nobody reports.
  int presentsToWhole = 0;
  // Where the last frame read back lies in its root's store.
  HWND storeRoot = nullptr;
  RECT storeArea{};
  const char* toldPath = nullptr;  // what TellPath said last
};

constexpr int kPresentsBetweenWholeFrames = 40;  // a second of the 25 ms frame timer

// Whether a window's frames may go straight to the display: on X11 windows,
// through a configuration that draws into them, unless GDI drew over the
// window before or snapshots of the screen are wanted (they are composed
// from the stores).
uint64_t DirectVisual(const WindowSurface& s, const BufferBits& bits) {
  if (s.readBack || SnapshotsWanted()) return 0;
  return s.driver->WindowVisual(bits);
}

void ReleaseSurface(WindowSurface* s) {
  if (s->surface != 0) s->driver->DestroySurface(s->surface);
  s->surface = 0;
  if (s->nativeWindow != 0) CurrentBackend().DestroyGlWindow(s->nativeWindow);
  s->nativeWindow = 0;
}

// The window's surface drawing straight into a native window over its
// client area, made or moved there; 0 when there can be none.
GlSurface DirectSurface(HWND window, WindowSurface* s, const BufferBits& bits, int width, int height, bool* replaced) {
  uint64_t visual = DirectVisual(*s, bits);
  WindowCanvas canvas;
  if (visual == 0 || !GetWindowCanvas(window, &canvas)) return 0;
  RECT area{canvas.client.left, canvas.client.top, canvas.client.left + width, canvas.client.top + height};
  if (s->nativeWindow != 0 && s->surface != 0 && EqualRect(&area, &s->area)) return s->surface;
  uint64_t placed = CurrentBackend().PlaceGlWindow(canvas.root, s->nativeWindow, area, visual);
  if (placed == 0) return 0;
  s->area = area;
  s->width = width;
  s->height = height;
  s->presentsToWhole = 0;
  // A window surface follows its native window's size by itself.
  if (placed == s->nativeWindow && s->surface != 0) return s->surface;
  GlSurface made = s->driver->CreateWindowSurface(bits, placed);
  if (made == 0) {
    CurrentBackend().DestroyGlWindow(placed);
    if (placed == s->nativeWindow) s->nativeWindow = 0;
    return 0;
  }
  *replaced = s->surface != 0;
  if (s->surface != 0) s->driver->DestroySurface(s->surface);
  s->surface = made;
  s->nativeWindow = placed;
  return made;
}

// With GLIMMER_VERBOSE set, says on stderr which way a GL window's frames
// reach the screen: once for each window, and again when that changes.
void TellPath(HWND window, WindowSurface* s) {
  static const bool verbose = [] {
    const char* value = getenv("GLIMMER_VERBOSE");
    return value != nullptr && *value != '\0';
  }();
  const char* path = s->nativeWindow != 0 ? "straight to the display"
                                          : "read back into the window's store by the changed box, shown by the backend";
  if (!verbose || s->surface == 0 || path == s->toldPath) return;
  s->toldPath = path;
  std::fprintf(stderr, "%s: GL window %p on the %s backend: frames through %s, %s\n", program_invocation_short_name,
               static_cast<void*>(window), CurrentBackend().Name(), s->driver->Name(), path);
}

std::map<HWND, WindowSurface>& Surfaces() {
  static std::map<HWND, WindowSurface> surfaces;
  return surfaces;
}

// Pack state that the read below changes; the program's own is put back.
struct PackState {
  GLint alignment, rowLength, skipRows, skipPixels, readBuffer, packBuffer = 0, readFramebuffer = 0;
};

template <typename Proc>
Proc GlProc(GlDriver& driver, const char* name) {
  return reinterpret_cast<Proc>(driver.ProcAddress(name));
}

void BindPackDefaults(GlDriver& driver, PackState* saved) {
  glGetIntegerv(GL_PACK_ALIGNMENT, &saved->alignment);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &saved->rowLength);
  glGetIntegerv(GL_PACK_SKIP_ROWS, &saved->skipRows);
  glGetIntegerv(GL_PACK_SKIP_PIXELS, &saved->skipPixels);
  glGetIntegerv(GL_READ_BUFFER, &saved->readBuffer);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &saved->packBuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved->readFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  auto bindBuffer = GlProc<PFNGLBINDBUFFERPROC>(driver, "glBindBuffer");
  auto bindFramebuffer = GlProc<PFNGLBINDFRAMEBUFFERPROC>(driver, "glBindFramebuffer");
  if (saved->packBuffer != 0 && bindBuffer != nullptr) bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  if (saved->readFramebuffer != 0 && bindFramebuffer != nullptr) bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
}

void RestorePack(GlDriver& driver, const PackState& saved) {
  glPixelStorei(GL_PACK_ALIGNMENT, saved.alignment);
  glPixelStorei(GL_PACK_ROW_LENGTH, saved.rowLength);
  glPixelStorei(GL_PACK_SKIP_ROWS, saved.skipRows);
  glPixelStorei(GL_PACK_SKIP_PIXELS, saved.skipPixels);
  auto bindBuffer = GlProc<PFNGLBINDBUFFERPROC>(driver, "glBindBuffer");
  auto bindFramebuffer = GlProc<PFNGLBINDFRAMEBUFFERPROC>(driver, "glBindFramebuffer");
  if (saved.packBuffer != 0 && bindBuffer != nullptr) bindBuffer(GL_PIXEL_PACK_BUFFER, saved.packBuffer);
  if (saved.readFramebuffer != 0 && bindFramebuffer != nullptr)
    bindFramebuffer(GL_READ_FRAMEBUFFER, saved.readFramebuffer);
  else
    glReadBuffer(static_cast<GLenum>(saved.readBuffer));
}

// Where the window's frame shows in its root's store (the visible part of
// it); false when it has no store.
bool FrameArea(HWND window, const WindowSurface& s, WindowCanvas* canvas, RECT* area) {
  if (!GetWindowCanvas(window, canvas) || canvas->surface == nullptr || canvas->surface->pixels == nullptr)
    return false;
  const RECT& c = canvas->client;
  *area = RECT{std::max({canvas->clip.left, c.left, LONG{0}}), std::max({canvas->clip.top, c.top, LONG{0}}),
               std::min({canvas->clip.right, c.left + s.width, static_cast<LONG>(canvas->surface->width)}),
               std::min({canvas->clip.bottom, c.top + s.height, static_cast<LONG>(canvas->surface->height)})};
  return true;
}

// Reads `box` (GL window coordinates) of the current surface (the window's)
// and copies the visible part of it into the window's place in its backing
// store, top row first.
void PresentFrame(HWND window, WindowSurface* s, const RECT& box) {
  WindowCanvas canvas;
  RECT area{};
  if (!FrameArea(window, *s, &canvas, &area)) return;
  s->storeRoot = canvas.root;
  s->storeArea = area;
  // The box in store coordinates (GL rows run bottom up), within what shows.
  const RECT& frame = canvas.client;
  RECT part{frame.left + box.left, frame.top + (s->height - box.bottom), frame.left + box.right,
            frame.top + (s->height - box.top)};
  if (!IntersectRect(&part, &part, &area)) return;
  int width = part.right - part.left, height = part.bottom - part.top;
  s->rows.resize(static_cast<size_t>(width) * height);
  PackState saved{};
  BindPackDefaults(*s->driver, &saved);
  glReadPixels(part.left - frame.left, s->height - (part.bottom - frame.top), width, height, GL_BGRA, GL_UNSIGNED_BYTE,
               s->rows.data());
  RestorePack(*s->driver, saved);
  size_t bytes = static_cast<size_t>(width) * 4;
  for (int y = part.top; y < part.bottom; ++y) {
    const uint32_t* from = s->rows.data() + static_cast<size_t>(part.bottom - 1 - y) * width;
    std::memcpy(canvas.surface->pixels + static_cast<size_t>(y) * canvas.surface->stride + part.left, from, bytes);
  }
  MarkCanvasChanged(window, part);
}

// The box of the frame to read back: the hinted one while the store holds
// the rest of the frame before in the same place, else the whole frame.
RECT ReadBackBox(HWND window, WindowSurface* s) {
  RECT whole{0, 0, s->width, s->height}, box{}, area{};
  WindowCanvas canvas;
  bool samePlace = FrameArea(window, *s, &canvas, &area) && canvas.root == s->storeRoot &&
                   EqualRect(&area, &s->storeArea);
  if (s->hinted && samePlace && s->presentsToWhole > 0 && IntersectRect(&box, &s->hint, &whole)) {
    --s->presentsToWhole;
    return box;
  }
  s->presentsToWhole = kPresentsBetweenWholeFrames;
  return whole;
}

// Shows only the hinted box of a frame going straight to the display,
// where the driver can; false when the whole frame is to be shown.
bool PresentHintedBox(WindowSurface* s) {
  RECT whole{0, 0, s->width, s->height}, box{};
  if (!s->hinted || s->presentsToWhole <= 0 || !IntersectRect(&box, &s->hint, &whole)) return false;
  return s->driver->SwapBox(s->surface, box);
}

// Shows the frame just drawn (the window's surface current): straight to
// the display when the surface draws into a native window, else read back
// into the store.
void Present(HWND window, WindowSurface* s) {
  if (s->nativeWindow == 0) {
    PresentFrame(window, s, ReadBackBox(window, s));
  } else if (PresentHintedBox(s)) {
    --s->presentsToWhole;
  } else {
    s->driver->Swap(s->surface);
    s->presentsToWhole = kPresentsBetweenWholeFrames;
  }
  s->hinted = false;
}

// What a thread has current, to be put back after borrowing a context.
struct SavedBinding {
  GlDriver* driver = nullptr;
  GlSurface surface = 0;
  void* context = nullptr;
};

SavedBinding SaveBinding() {
  for (GlDriver* driver : {&EglDriver(), OpenedGlxDriver()})
    if (driver != nullptr && driver->CurrentContext() != nullptr)
      return SavedBinding{driver, driver->CurrentSurface(), driver->CurrentContext()};
  return SavedBinding{};
}

// Runs `work` with the context that last drew into the window current on the
// window's surface, and puts back what was current; false when that context
// is gone (or drew through another driver) or cannot be made current.
template <typename Work>
bool WithWindowContext(WindowSurface* s, Work work) {
  GlContext context = ContextOf(s->lastContext);
  if (context.driver == nullptr || context.driver != s->driver) return false;
  SavedBinding saved = SaveBinding();
  ReleaseOtherDrivers(s->driver);
  if (!s->driver->MakeCurrent(s->surface, context.native)) {
    if (saved.driver != nullptr) saved.driver->MakeCurrent(saved.surface, saved.context);
    return false;
  }
  work();
  if (saved.driver != s->driver) s->driver->MakeCurrent(0, nullptr);
  if (saved.driver != nullptr) {
    ReleaseOtherDrivers(saved.driver);
    saved.driver->MakeCurrent(saved.surface, saved.context);
  }
  return true;
}

}  // namespace

GlSurface SurfaceForWindow(HWND window, GlDriver& driver, bool* replaced) {
  *replaced = false;
  RECT client{};
  BufferBits bits;
  if (!GetClientRect(window, &client) || !WindowBufferBits(window, &bits)) return 0;
  int width = std::max<int>(1, client.right - client.left);
  int height = std::max<int>(1, client.bottom - client.top);
  WindowSurface& s = Surfaces()[window];
  if (s.driver != &driver) {
    // A context of the other driver draws into the window now.
    ReleaseSurface(&s);
    *replaced = s.driver != nullptr;
    s.driver = &driver;
  }
  GlSurface direct = DirectSurface(window, &s, bits, width, height, replaced);
  if (direct != 0) {
    TellPath(window, &s);
    return direct;
  }
  if (s.nativeWindow != 0) {
    // The frames go back to the store: the window surface and its native
    // window give way to a pbuffer.
    ReleaseSurface(&s);
    *replaced = true;
  }
  if (s.surface != 0 && s.width == width && s.height == height) return s.surface;
  GlSurface made = driver.CreatePbuffer(bits, width, height);
  if (made == 0) return s.surface;  // keep drawing at the old size
  if (s.surface != 0) driver.DestroySurface(s.surface);
  *replaced = *replaced || s.surface != 0;
  s.surface = made;
  s.width = width;
  s.height = height;
  s.presentsToWhole = 0;
  TellPath(window, &s);
  return made;
}

void AddSwapHint(HWND window, const RECT& box) {
  auto found = Surfaces().find(window);
  if (found == Surfaces().end() || box.left >= box.right || box.top >= box.bottom) return;
  WindowSurface& s = found->second;
  if (s.hinted)
    UnionRect(&s.hint, &s.hint, &box);
  else
    s.hint = box;
  s.hinted = true;
}

void NoteWindowContext(HWND window, HGLRC context) { Surfaces()[window].lastContext = context; }

void ForgetContext(HGLRC context) {
  for (auto& [window, s] : Surfaces()) {
    if (s.lastContext != context) continue;
    s.lastContext = nullptr;
    // Nothing draws into the window now: its native window would keep the
    // last frame over whatever the window shows next (a scene window goes
    // with its context). A new context brings it back.
    if (s.nativeWindow != 0) ReleaseSurface(&s);
  }
}

void ReleaseDeadSurfaces() {
  ForgetDeadWindows();
  for (auto it = Surfaces().begin(); it != Surfaces().end();) {
    if (IsWindow(it->first)) {
      ++it;
      continue;
    }
    ReleaseSurface(&it->second);
    it = Surfaces().erase(it);
  }
}

void StoreDrawnOver(HWND drawn, const RECT& rect) {
  WindowCanvas canvas;
  if (Surfaces().empty() || !GetWindowCanvas(drawn, &canvas)) return;
  HWND root = canvas.root;
  RECT over{};
  for (auto& [window, s] : Surfaces()) {
    if (s.nativeWindow == 0 && s.storeRoot == root && IntersectRect(&over, &s.storeArea, &rect)) s.presentsToWhole = 0;
  }
}

int LiveSurfaceCount() {
  int live = 0;
  for (const auto& [window, s] : Surfaces()) live += s.surface != 0 ? 1 : 0;
  return live;
}

}  // namespace platform::wgl

void platform::GlWindowUncovered(uint64_t id) {
  for (auto& [window, s] : wgl::Surfaces()) {
    if (id == 0 || s.nativeWindow != id) continue;
    // Whatever part the next frame changes, the whole of it is shown.
    s.presentsToWhole = 0;
    InvalidateRect(window, nullptr, FALSE);
  }
}

using namespace platform::wgl;

BOOL SwapBuffers(HDC dc) {
  HWND window = WindowOfDc(dc);
  if (window == nullptr) return FALSE;
  auto found = Surfaces().find(window);
  if (found == Surfaces().end() || found->second.surface == 0) return FALSE;
  WindowSurface& s = found->second;
  if (s.driver->CurrentSurface() == s.surface && s.driver->CurrentContext() != nullptr) {
    glFlush();
    Present(window, &s);
    return TRUE;
  }
  // Another surface (or none) is current: borrow the context that last drew
  // into this window.
  return WithWindowContext(&s, [&] { Present(window, &s); }) ? TRUE : FALSE;
}

namespace platform::wgl {

void BringFrameToStore(HWND window) {
  auto found = Surfaces().find(window);
  if (found == Surfaces().end() || found->second.nativeWindow == 0) return;
  WindowSurface& s = found->second;
  // Read the last frame with the context that drew it. Mesa's software path
  // keeps the back buffer through a swap (its front buffer is the X window,
  // which reads back as garbage).
  WithWindowContext(&s, [&] { PresentFrame(window, &s, RECT{0, 0, s.width, s.height}); });
  s.readBack = true;
  // A surface still current is released by its driver once it no longer
  // is; the next wglMakeCurrent makes a pbuffer in its place.
  ReleaseSurface(&s);
}

}  // namespace platform::wgl
