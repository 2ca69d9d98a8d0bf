// Native child windows that OpenGL presents into straight (through EGL on
// X11): each covers a GL window's client area inside its root's X window,
// made with the visual of the EGL configuration that draws it. It selects no
// input, so pointer events fall through to the root's window as before, and
// the root's window surface (drawn with the default ClipByChildren) never
// paints over it. It asks for its exposures and visibility changes: with no
// background of its own, a part that another window covered shows that
// window's pixels until OpenGL draws there again.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "sdl_parts.h"

namespace platform::sdl {
namespace {

Display* DisplayOf(SDL_Window* window, ::Window* id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  *id = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

uint64_t X11PlaceGlWindow(SDL_Window* parent, uint64_t id, int x, int y, int width, int height, uint64_t visual) {
  ::Window parentId = 0;
  Display* display = DisplayOf(parent, &parentId);
  if (display == nullptr || width < 1 || height < 1) return 0;
  if (id != 0) {
    XMoveResizeWindow(display, static_cast<::Window>(id), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XSync(display, False);
    return id;
  }
  XVisualInfo wanted{};
  wanted.visualid = static_cast<VisualID>(visual);
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  if (found == nullptr || count < 1) return 0;
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(display, parentId, found->visual, AllocNone);
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // no flash of a background between frames
  attributes.event_mask = ExposureMask | VisibilityChangeMask;
  ::Window made = XCreateWindow(display, parentId, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                0, found->depth, InputOutput, found->visual,
                                CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  XFree(found);
  if (made == 0) return 0;
  XMapWindow(display, made);
  // EGL reaches the window over a connection of its own: it must exist there.
  XSync(display, False);
  return made;
}

Covering X11CoveringOf(const SDL_Event& event, uint64_t* id) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return Covering::kNone;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == Expose) {
    *id = x.xexpose.window;
    return Covering::kExposed;
  }
  if (x.type == VisibilityNotify) {
    *id = x.xvisibility.window;
    return x.xvisibility.state == VisibilityUnobscured ? Covering::kUnobscured : Covering::kCovered;
  }
  return Covering::kNone;
}

void X11DestroyGlWindow(SDL_Window* anyWindow, uint64_t id) {
  ::Window ignored = 0;
  Display* display = DisplayOf(anyWindow, &ignored);
  if (display == nullptr || id == 0) return;
  XDestroyWindow(display, static_cast<::Window>(id));
  XSync(display, False);
}

}  // namespace platform::sdl
