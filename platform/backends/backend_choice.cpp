// Chooses the process's backend once: GLIMMER_BACKEND names it; without it,
// sdl when a display is reachable and headless otherwise. An sdl backend
// that cannot start (no display, or no window where GLIMMER_SCREEN_WINDOW
// points) falls back to headless, with a note on the standard error stream.
#include <atomic>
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

Backend& CurrentBackend() {
  static Backend* chosen = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string name = EnvOr("GLIMMER_BACKEND", "");
    if (name.empty()) {
      bool display = !EnvOr("DISPLAY", "").empty() || !EnvOr("WAYLAND_DISPLAY", "").empty();
      name = display ? "sdl" : "headless";
    }
    if (name == "sdl") {
      chosen = CreateSdlBackend();
      // The sdl backend has told why it cannot run.
      if (chosen == nullptr) std::fprintf(stderr, "glimmerkit: running headless\n");
    } else if (name != "headless") {
      std::fprintf(stderr, "glimmerkit: unknown GLIMMER_BACKEND \"%s\"; running headless\n", name.c_str());
    }
    if (chosen == nullptr) chosen = CreateHeadlessBackend();
    published = chosen;
  });
  return *chosen;
}

const char* BackendName() { return CurrentBackend().Name(); }

}  // namespace platform
