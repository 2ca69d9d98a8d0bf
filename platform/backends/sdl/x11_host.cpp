// X11 windows of other programs: the preview host a screen-saver manager
// passes by its id, and the owner of a dialog of ours.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "sdl_parts.h"

namespace platform::sdl {
namespace {

// The handler that XSetErrorHandler returned when ours went in; errors ours does not swallow go on
// to it.
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

// Xlib keeps one error handler for the whole process, so this covers SDL's connection and
// OwnDisplay's alike; returning 0 makes Xlib go on as if nothing had failed.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  // A host window can disappear at any moment; requests on it then fail.
  if (error->error_code == BadWindow || error->error_code == BadDrawable ||
      error->error_code == BadMatch) {
    return 0;
  }
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

// A connection of its own, opened on the first call and never closed; if it cannot be opened it
// stays null, and every helper that uses it then gives up.
Display* OwnDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

// Only once: a second XSetErrorHandler would record IgnoreVanishedWindows itself as
// previousHandler, and any other error would then call it again and again.
void InstallX11ErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { previousHandler = XSetErrorHandler(IgnoreVanishedWindows); });
}

bool X11HasWindowManager() {
  Display* display = OwnDisplay();
  // With no connection to ask, a window manager is assumed, so a covering window still asks for
  // the full-screen state.
  if (display == nullptr) return true;
  // Passing True looks the atom up without creating it: None means no client ever named it, so no
  // window manager announced itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // One item of type WINDOW on the root counts as a window manager; the checked window's own
  // property is not read.
  bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                  &count, &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

bool X11WindowScreenRect(uint64_t id, RECT* screen) {
  Display* display = OwnDisplay();
  // X window ids are 32-bit values, so anything larger cannot name a window.
  if (display == nullptr || id == 0 || id > 0xFFFFFFFFu) return false;
  InstallX11ErrorHandler();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, static_cast<Window>(id), &attributes) == 0) return false;
  int x = 0, y = 0;
  ::Window child;
  // Maps the window's origin to root coordinates, however deeply it is nested: a 320x240 window
  // whose origin lands at (100, 50) gives {100, 50, 420, 290}.
  XTranslateCoordinates(display, static_cast<Window>(id), attributes.root, 0, 0, &x, &y, &child);
  *screen = RECT{x, y, x + attributes.width, y + attributes.height};
  return true;
}

uint64_t X11NamedWindow(const char* name) {
  Display* display = OwnDisplay();
  if (display == nullptr || name == nullptr) return 0;
  if (strcasecmp(name, "root") == 0) return DefaultRootWindow(display);
  char* end = nullptr;
  // Base 0 accepts "0x" hexadecimal, a leading 0 as octal, or decimal; trailing text, zero or more
  // than 32 bits are refused.
  unsigned long long id = strtoull(name, &end, 0);
  if (end == name || *end != '\0' || id == 0 || id > 0xFFFFFFFFu) return 0;
  RECT ignored;
  // The id must also name a live window, checked with the error handler installed so a BadWindow
  // does not end the process.
  return X11WindowScreenRect(id, &ignored) ? id : 0;
}

bool X11PointerPosition(POINT* point) {
  Display* display = OwnDisplay();
  if (display == nullptr) return false;
  ::Window root, child;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
    return false;
  }
  *point = POINT{rootX, rootY};
  return true;
}

void WatchHostWindow(SDL_Window* host) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(host, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // XSelectInput replaces this connection's mask on the host; X11OwnBy, by contrast, adds to it.
  XSelectInput(info.info.x11.display, info.info.x11.window, StructureNotifyMask | ExposureMask);
  XFlush(info.info.x11.display);
}

namespace {

// The tag: class name, a NUL, the title.
constexpr const char* kTagProperty = "_GLIMMERKIT_WINDOW";

// False only when the tag cannot be read; a window without _NET_WM_PID still counts, with pid 0.
bool ReadTag(Display* display, ::Window window, std::string* tag, long* pid) {
  Atom tagAtom = XInternAtom(display, kTagProperty, False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, tagAtom, 0, 1024, False, XA_STRING, &type, &format, &count,
                         &after, &data) != Success || data == nullptr) {
    return false;
  }
  tag->assign(reinterpret_cast<char*>(data), count);
  XFree(data);
  *pid = 0;
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success && data != nullptr) {
    // Xlib hands back format-32 properties as an array of long, whatever the width of long.
    if (count == 1) *pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return true;
}

}  // namespace

void X11TagWindow(SDL_Window* window, const char* className, const char* title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Appending the char keeps the NUL in the string: "Saver" and "Settings" make a 14-byte tag.
  std::string tag = std::string(className) + '\0' + title;
  Atom tagAtom = XInternAtom(info.info.x11.display, kTagProperty, False);
  XChangeProperty(info.info.x11.display, info.info.x11.window, tagAtom, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(tag.data()), static_cast<int>(tag.size()));
  // Flushed at once so that another process can find the tag without waiting for our next request.
  XFlush(info.info.x11.display);
}

void X11NameWindow(SDL_Window* window, const char* utf8Title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  char* list[] = {const_cast<char*>(utf8Title)};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) != Success) return;
  XSetWMName(info.info.x11.display, info.info.x11.window, &name);
  // Xlib allocated the text; XSetWMName has already sent it to the server, so it can be freed
  // here.
  XFree(name.value);
  XFlush(info.info.x11.display);
}

void X11OwnBy(SDL_Window* window, uint64_t owner) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (owner == 0 || owner > 0xFFFFFFFFu || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  auto ownerWindow = static_cast<::Window>(owner);
  XSetTransientForHint(display, info.info.x11.window, ownerWindow);
  // Added to what this connection already asks of the window, should it
  // also be a host.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, ownerWindow, &attributes) != 0) {
    // This connection is SDL's, so the owner's DestroyNotify arrives as an SDL_SYSWMEVENT for
    // IsX11DestroyOf; if the owner is already gone, nothing is selected.
    XSelectInput(display, ownerWindow, attributes.your_event_mask | StructureNotifyMask);
  }
  XFlush(display);
}

uint64_t X11FindTaggedWindow(const char* className, const char* title) {
  Display* display = OwnDisplay();
  if (display == nullptr) return 0;
  InstallX11ErrorHandler();
  ::Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int count = 0;
  // Xlib lists children in stacking order, bottom first, so the lowest matching window wins.
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  uint64_t found = 0;
  // Top-level windows, and one level below them for a window manager's frames.
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    ::Window candidates[64];
    unsigned int candidateCount = 0;
    candidates[candidateCount++] = children[i];
    ::Window unusedRoot, unusedParent, *inner = nullptr;
    unsigned int innerCount = 0;
    if (XQueryTree(display, children[i], &unusedRoot, &unusedParent, &inner, &innerCount) && inner) {
      for (unsigned int j = 0; j < innerCount && candidateCount < 64; ++j) candidates[candidateCount++] = inner[j];
      XFree(inner);
    }
    for (unsigned int j = 0; j < candidateCount && found == 0; ++j) {
      std::string tag;
      long pid = 0;
      // Skips this process's own windows; a window that gives no pid is still a candidate.
      if (!ReadTag(display, candidates[j], &tag, &pid) || pid == getpid()) continue;
      size_t split = tag.find('\0');
      if (split == std::string::npos) continue;
      // The class is matched without regard to case and the title exactly; a null argument matches
      // anything.
      if (className != nullptr && strcasecmp(tag.substr(0, split).c_str(), className) != 0) continue;
      if (title != nullptr && tag.substr(split + 1) != title) continue;
      found = candidates[j];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool X11RaiseWindow(uint64_t id) {
  Display* display = OwnDisplay();
  if (display == nullptr) return false;
  InstallX11ErrorHandler();
  ::Window window = static_cast<::Window>(id);
  XRaiseWindow(display, window);
  // Raising and focusing directly work only where no window manager redirects them, hence the
  // message below as well.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  // A window manager decides focus itself; ask it as a pager would.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: honoured without a timestamp check
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  // Neither request's result is known here: true once the connection exists.
  return true;
}

bool IsX11DestroyOf(const SDL_Event& event, uint64_t id) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  // Matches only the DestroyNotify of that very window, not of its children.
  return x.type == DestroyNotify && x.xdestroywindow.window == static_cast<Window>(id);
}

}  // namespace platform::sdl
