/*
 * Reads the program's screen settings from the environment: one screen size from GLIMMER_SCREEN,
 * and a monitor layout from GLIMMER_MONITORS unless a process-wide override replaces that text.
 * The monitor list is split at commas, and each item is parsed by hand into a rectangle with an
 * optional primary mark. The whole list is refused at its first bad item, and ConfiguredMonitors
 * then reports the refusal on stderr and returns an empty list. The override sits behind a mutex,
 * so it may be set and read on different threads.
 */
#include "platform/config.h"

#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return value;
}

// Defaults to 1024x768. A size is taken only when sscanf fills exactly the two numbers: "1280x800"
// is accepted, while "1280x800px" (a third field is read) or "1280" (only one) keeps the default.
void ConfiguredScreenSize(int* width, int* height) {
  *width = 1024;
  *height = 768;
  std::string text = EnvOr("GLIMMER_SCREEN", "");
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 &&
      h <= 16384) {
    *width = w;
    *height = h;
  }
}

}  // namespace platform

namespace platform {
namespace {

// Room enough for any real desk; a longer list is a mistake.
constexpr size_t kMostMonitors = 16;
constexpr long kLargestSide = 16384;
constexpr long kFarthestOffset = 32767;

// Reads the digits at `at` (at least one, at most six) into `value`.
bool ReadNumber(const std::string& text, size_t* at, long* value) {
  size_t start = *at;
  long result = 0;
  // Stops after six digits, so a value is at most 999999; a seventh digit fails the check below
  // rather than being left for the next field.
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - start < 6) {
    result = result * 10 + (text[*at] - '0');
    ++*at;
  }
  if (*at == start || (*at < text.size() && text[*at] >= '0' && text[*at] <= '9')) return false;
  *value = result;
  return true;
}

// An offset with its sign: "+N" or "-N".
bool ReadOffset(const std::string& text, size_t* at, long* value) {
  if (*at >= text.size() || (text[*at] != '+' && text[*at] != '-')) return false;
  // Example: "-40" reads 40 and negates it to -40. The range check then refuses any offset beyond
  // 32767 in either direction.
  bool negative = text[(*at)++] == '-';
  if (!ReadNumber(text, at, value)) return false;
  if (negative) *value = -*value;
  return *value >= -kFarthestOffset && *value <= kFarthestOffset;
}

// One item, WxH+X+Y with an optional '*', the whole of `item`.
bool ParseMonitor(const std::string& item, MonitorArea* monitor, bool* marked) {
  size_t at = 0;
  long width = 0, height = 0, x = 0, y = 0;
  // Example: "1920x1080+0+0*" reads width 1920, height 1080, x 0, y 0 and then the mark. Anything
  // after the mark, or an offset without its sign, fails.
  if (!ReadNumber(item, &at, &width) || at >= item.size() || item[at++] != 'x') return false;
  if (!ReadNumber(item, &at, &height) || !ReadOffset(item, &at, &x) || !ReadOffset(item, &at, &y)) return false;
  *marked = at < item.size() && item[at] == '*';
  if (*marked) ++at;
  if (at != item.size()) return false;
  // Sizes run from 1 to 16384; a width of 0 parses as a number but is refused here.
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return false;
  monitor->screen =
      RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
  monitor->primary = false;
  return true;
}

}  // namespace

bool ParseMonitorList(const std::string& text, std::vector<MonitorArea>* monitors, std::string* why) {
  std::vector<MonitorArea> parsed;
  int primary = -1;
  size_t start = 0;
  while (true) {
    size_t end = text.find(',', start);
    std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    MonitorArea monitor{};
    bool marked = false;
    if (!ParseMonitor(item, &monitor, &marked)) {
      *why = "\"" + item + "\" is not WxH+X+Y";
      return false;
    }
    if (marked && primary >= 0) {
      *why = "more than one monitor marked primary";
      return false;
    }
    if (marked) primary = static_cast<int>(parsed.size());
    parsed.push_back(monitor);
    // The count is checked after the push, so the seventeenth item is the one refused.
    if (parsed.size() > kMostMonitors) {
      *why = "more than " + std::to_string(kMostMonitors) + " monitors";
      return false;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // With no mark the first monitor is primary. parsed is never empty here, because each pass
  // pushes one item before the loop can break.
  parsed[primary >= 0 ? primary : 0].primary = true;
  *monitors = std::move(parsed);
  return true;
}

namespace {

struct MonitorsOverride {
  std::mutex lock;
  bool set = false;
  std::string list;
};

MonitorsOverride& TheMonitorsOverride() {
  // Allocated once and never freed, so it outlives static destruction and can still be used by
  // code that runs at exit.
  static MonitorsOverride* override = new MonitorsOverride;
  return *override;
}

// The monitor list: the override when one is set, else the variable.
std::string MonitorListText() {
  MonitorsOverride& override = TheMonitorsOverride();
  std::lock_guard<std::mutex> hold(override.lock);
  return override.set ? override.list : EnvOr("GLIMMER_MONITORS", "");
}

}  // namespace

void OverrideConfiguredMonitors(const char* list) {
  MonitorsOverride& override = TheMonitorsOverride();
  std::lock_guard<std::mutex> hold(override.lock);
  // A null list clears the override, so the variable is read again; any other string replaces the
  // variable entirely.
  override.set = list != nullptr;
  override.list = list != nullptr ? list : "";
}

std::vector<MonitorArea> ConfiguredMonitors() {
  std::string text = MonitorListText();
  std::vector<MonitorArea> monitors;
  std::string why;
  // An empty text skips parsing and gives no monitors without a message. A refused list also
  // leaves monitors empty, because ParseMonitorList assigns only on success.
  if (!text.empty() && !ParseMonitorList(text, &monitors, &why)) {
    std::fprintf(stderr, "%s: GLIMMER_MONITORS=%s refused (%s); one monitor shows the screen\n",
                 program_invocation_short_name, text.c_str(), why.c_str());
  }
  return monitors;
}

}  // namespace platform
