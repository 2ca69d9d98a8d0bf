// Pieces of the sdl backend shared between its files.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "win32/types.h"

namespace platform::sdl {

// The virtual key for an SDL key, 0 when the engine has none for it.
UINT VirtualKeyFor(const SDL_Keysym& key);

// The keyboard and pointer grabs of one of our windows, on or off.
void GrabInput(SDL_Window* window, bool on);
// Lets the desktop's screen saver start, or holds it off.
void AllowDesktopSaver(bool allowed);

// X11 helpers for windows of other programs (preview hosts). They use a
// connection of their own, so they work before SDL has a window.
bool X11WindowScreenRect(uint64_t id, RECT* screen);
// The window that GLIMMER_SCREEN_WINDOW names: "root" for the root window,
// else its id (hexadecimal with 0x, or decimal); 0 when there is none.
uint64_t X11NamedWindow(const char* name);
// The pointer's position on the X screen.
bool X11PointerPosition(POINT* point);
// Keeps X errors about vanished windows (a host that went away) from ending
// the process, as Xlib's default handler would.
void InstallX11ErrorHandler();
// Whether a window manager runs on the display (one that follows the
// freedesktop conventions says so on the root window).
bool X11HasWindowManager();
// Asks the X server for structure and exposure events on a host window
// (never button presses: the host may own them).
void WatchHostWindow(SDL_Window* host);
// Marks one of our top-level windows with its class and title, so that
// another run of the program finds it (FindWindowA across processes).
void X11TagWindow(SDL_Window* window, const char* className, const char* title);
// Names a window for window managers that read WM_NAME rather than
// _NET_WM_NAME (which SDL sets in UTF-8): Latin-1 text as STRING, any other
// as COMPOUND_TEXT, instead of SDL's UTF-8 bytes labelled STRING.
void X11NameWindow(SDL_Window* window, const char* utf8Title);

// Marks one of our top-level windows as belonging to another program's
// window `owner` (WM_TRANSIENT_FOR), so that a window manager keeps it above,
// and asks for the owner's destruction to be reported (IsX11DestroyOf).
void X11OwnBy(SDL_Window* window, uint64_t owner);
// The X screen's monitors from RandR 1.5; false when the server has no
// RandR 1.5 or reports none.
bool X11Monitors(std::vector<MonitorArea>* monitors);
// A tagged top-level window of another process: its id, or 0.
uint64_t X11FindTaggedWindow(const char* className, const char* title);
// Raises a window and gives it the input focus.
bool X11RaiseWindow(uint64_t id);
// A child window of `parent`'s X11 window at (x, y), width by height, with
// the X11 visual `visual`, for OpenGL to present into; or the one `id` names
// moved and sized there. Returns its id, 0 when it cannot be made.
uint64_t X11PlaceGlWindow(SDL_Window* parent, uint64_t id, int x, int y, int width, int height, uint64_t visual);
// Destroys such a window (over the connection of `anyWindow`, one of ours).
void X11DestroyGlWindow(SDL_Window* anyWindow, uint64_t id);
// Asks, over the connection of `anyWindow` (one of ours), for the root
// window's changes: the server reports a change of the screen's size or of
// its RandR monitors as a ConfigureNotify of the root. False when it cannot.
bool X11WatchRoot(SDL_Window* anyWindow);
// True when `event` (an SDL_SYSWMEVENT) is such a change, with the screen's
// size now.
bool IsX11RootChange(const SDL_Event& event, int* width, int* height);
// What an X event (an SDL_SYSWMEVENT) tells of what covers window `*id`:
// another window now hides part of it (kCovered), none does any more
// (kUnobscured), or part of it lies open again and shows whatever was there
// (kExposed); kNone for any other event.
enum class Covering { kNone, kCovered, kUnobscured, kExposed };
Covering X11CoveringOf(const SDL_Event& event, uint64_t* id);
// True when `event` (an SDL_SYSWMEVENT) says that X11 window `id` was destroyed.
bool IsX11DestroyOf(const SDL_Event& event, uint64_t id);

}  // namespace platform::sdl
