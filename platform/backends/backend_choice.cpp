// Chooses the process's backend once: GLIMMER_BACKEND names it; without it,
// sdl when a display is reachable and headless otherwise. An sdl backend
// that cannot start (no display, or no window where GLIMMER_SCREEN_WINDOW
// points) falls back to headless, with a note on the standard error stream.
#include <atomic>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/backend.h"
#include "platform/config.h"
#include "platform/testing.h"

namespace platform {
namespace {

std::atomic<Backend*> published{nullptr};

}  // namespace

Backend* ChosenBackend() { return published.load(); }

bool NoDisplayNamed() {
  return EnvOr("GLIMMER_BACKEND", "").empty() && EnvOr("DISPLAY", "").empty() && EnvOr("WAYLAND_DISPLAY", "").empty();
}

Backend& CurrentBackend() {
  static Backend* chosen = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string name = EnvOr("GLIMMER_BACKEND", "");
    if (name.empty()) name = NoDisplayNamed() ? "headless" : "sdl";
    if (name == "sdl") {
      chosen = CreateSdlBackend();
      // The sdl backend has told why it cannot run.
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

const char* BackendName() { return CurrentBackend().Name(); }

}  // namespace platform
