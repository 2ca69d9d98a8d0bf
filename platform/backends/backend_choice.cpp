// Chooses the process's backend once: GLIMMER_BACKEND names it; without it,
// sdl when an X11 display is named, else wayland when a Wayland compositor's
// socket is there (WAYLAND_DISPLAY, or wayland-0 in XDG_RUNTIME_DIR), and
// headless otherwise. SDL's own Wayland driver is never used: the one in
// Debian 12 crashes while starting under weston. A backend that cannot start
// (no display, or no window where GLIMMER_SCREEN_WINDOW points) falls back to
// headless, with a note on the standard error stream.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/backend.h"
#include "platform/config.h"
#include "platform/testing.h"

namespace platform {
namespace {

std::atomic<Backend*> published{nullptr};

// Whether a Wayland compositor's socket is where a client would look for it.
bool WaylandSocketThere() {
  std::string name = EnvOr("WAYLAND_DISPLAY", "wayland-0");
  std::string path = name;
  if (name[0] != '/') {
    std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
    if (runtime.empty()) return false;
    path = runtime + "/" + name;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string DefaultBackendName() {
  if (!EnvOr("DISPLAY", "").empty()) return "sdl";
  // A named compositor that does not answer is told about by the wayland
  // backend itself, which then falls back to headless.
  if (!EnvOr("WAYLAND_DISPLAY", "").empty() || WaylandSocketThere()) return "wayland";
  return "headless";
}

}  // namespace

Backend* ChosenBackend() { return published.load(); }

bool NoDisplayNamed() {
  return EnvOr("GLIMMER_BACKEND", "").empty() && EnvOr("DISPLAY", "").empty() &&
         EnvOr("WAYLAND_DISPLAY", "").empty() && !WaylandSocketThere();
}

Backend& CurrentBackend() {
  static Backend* chosen = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string name = EnvOr("GLIMMER_BACKEND", "");
    if (name.empty()) name = DefaultBackendName();
    if (name == "sdl" || name == "wayland") {
      chosen = name == "sdl" ? CreateSdlBackend() : CreateWaylandBackend();
      // The backend has told why it cannot run.
      if (chosen == nullptr) std::fprintf(stderr, "%s: running headless\n", program_invocation_short_name);
    } else if (name != "headless") {
      std::fprintf(stderr, "%s: unknown GLIMMER_BACKEND \"%s\"; running headless\n", program_invocation_short_name,
                   name.c_str());
    }
    if (chosen == nullptr) chosen = CreateHeadlessBackend();
    published = chosen;
  });
  return *chosen;
}

#if !GLIMMER_WAYLAND
Backend* CreateWaylandBackend() {
  std::fprintf(stderr, "%s: built without the wayland backend (wayland-client, xkbcommon)\n",
               program_invocation_short_name);
  return nullptr;
}
#endif

const char* BackendName() { return CurrentBackend().Name(); }

}  // namespace platform
