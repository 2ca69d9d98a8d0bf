// Input grabs and the desktop's own screen saver, through SDL. On X11 the
// grabs are the server's keyboard and pointer grabs: while one of our windows
// holds them, no other program receives keys or pointer events.
#include "sdl_parts.h"

namespace platform::sdl {

void GrabInput(SDL_Window* window, bool on) {
  if (window == nullptr) return;
  SDL_SetWindowKeyboardGrab(window, on ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowMouseGrab(window, on ? SDL_TRUE : SDL_FALSE);
}

void AllowDesktopSaver(bool allowed) {
  if (allowed) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

}  // namespace platform::sdl
