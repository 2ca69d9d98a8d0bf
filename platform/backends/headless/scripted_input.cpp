// Input for a whole program run on the headless screen, given by its
// environment (a test starts the program as a child process and cannot reach
// into it): GLIMMER_INPUT="MS:EVENT[,MS:EVENT...]", each event happening MS
// milliseconds on the layer's clock after the program first looks for
// messages. Events:
//   key:VK          the key goes down and up (VK in decimal or 0x hex)
//   move:X:Y        the pointer moves to screen position (X, Y)
//   click:X:Y       the left button goes down and up at (X, Y)
//   unfocus         the program loses the system's focus
#include "scripted_input.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/scheduler.h"
#include "platform/testing.h"

namespace platform {
namespace {

// The event's action, or an empty function when the text is not one.
std::function<void()> ParseEvent(const std::string& text) {
  int key = 0;
  int x = 0, y = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "key:%i%c", &key, &tail) == 1 && key > 0 && key < 256)
    return [key] {
      InjectKey(key, true);
      InjectKey(key, false);
    };
  if (std::sscanf(text.c_str(), "move:%d:%d%c", &x, &y, &tail) == 2) return [x, y] { InjectMouseMove(x, y); };
  if (std::sscanf(text.c_str(), "click:%d:%d%c", &x, &y, &tail) == 2)
    return [x, y] {
      InjectMouseButton(MouseButton::kLeft, true, x, y);
      InjectMouseButton(MouseButton::kLeft, false, x, y);
    };
  if (text == "unfocus") return [] { InjectFocus(nullptr); };
  return {};
}

}  // namespace

void StartScriptedInput() {
  static bool started = false;
  if (started) return;
  started = true;
  std::string script = EnvOr("GLIMMER_INPUT", "");
  uint64_t start = ClockNow();
  size_t at = 0;
  while (at < script.size()) {
    size_t comma = script.find(',', at);
    std::string item = script.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? script.size() : comma + 1;
    size_t colon = item.find(':');
    char* end = nullptr;
    unsigned long long ms = colon == std::string::npos ? 0 : std::strtoull(item.c_str(), &end, 10);
    std::function<void()> action =
        colon == std::string::npos || end != item.c_str() + colon ? nullptr : ParseEvent(item.substr(colon + 1));
    if (!action) {
      std::fprintf(stderr, "GLIMMER_INPUT: ignoring \"%s\"\n", item.c_str());
      continue;
    }
    ScheduleEvent(start + ms, action);
  }
}

}  // namespace platform
