/*
 * Parses the watcher's arguments with getopt_long into WatchOptions, then checks the timeout and
 * looks up the saver on disk. ParseWatchOptions returns -1 to go on, 0 after help or version, and
 * 2 through Refuse with one line on stderr. With --status it returns before the timeout and the
 * saver are checked, because then only the running watcher's status is read.
 */
#include "tools/glimmer-idle/watch_options.h"

#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// One day: 1440 minutes, or 86400 seconds for GLIMMER_IDLE_SECONDS.
constexpr uint64_t kMostMinutes = 1440;

void PrintHelp() {
  printf(
      "usage: glimmer-idle --saver NAME [--minutes N] [--bin-dir DIR]\n"
      "       glimmer-idle --status\n"
      "\n"
      "Waits until the session has been idle for N minutes and starts the saver\n"
      "NAME.scr /s, once an idle spell: again only after the next input and a new\n"
      "idle spell. One watcher runs per session; a second one says so and exits.\n"
      "Programs that ask org.freedesktop.ScreenSaver to inhibit (video players,\n"
      "browsers) hold it off while they do.\n"
      "\n"
      "      --saver NAME    the installed saver to start (NAME.scr)\n"
      "      --minutes N     idle minutes before it starts, 1 to 1440 (default 10)\n"
      "      --bin-dir DIR   where NAME.scr is looked for first (default\n"
      "                      ~/.local/bin, then PATH)\n"
      "      --status        what the running watcher of this session sees: its\n"
      "                      idle source, timeout, saver and inhibitors\n"
      "      --version       the version\n"
      "  -h, --help          this text\n");
}

int Refuse(const std::string& why) {
  fprintf(stderr, "glimmer-idle: %s\n", why.c_str());
  return 2;
}

std::string HomeBin() {
  const char* home = getenv("HOME");
  // Without HOME this gives the absolute path "/.local/bin".
  return std::string(home != nullptr ? home : "") + "/.local/bin";
}

bool IsPlainName(const std::string& name) {
  // A slash or a leading dot is refused, so neither ".." nor a path ever reaches the lookup.
  if (name.empty() || name[0] == '.' || name.size() > 64) return false;
  return name.find('/') == std::string::npos;
}

// Values from 256 upward cannot collide with any short option character that getopt_long returns.
enum LongOnly { kSaver = 256, kMinutes, kBinDir, kStatus, kVersion };

const option kOptions[] = {
    {"saver", required_argument, nullptr, kSaver},   {"minutes", required_argument, nullptr, kMinutes},
    {"bin-dir", required_argument, nullptr, kBinDir}, {"status", no_argument, nullptr, kStatus},
    {"version", no_argument, nullptr, kVersion},      {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

bool ParseBoundedNumber(const char* text, uint64_t low, uint64_t high, uint64_t* value) {
  // At most nine digits are allowed, so n stays below 10^9 and cannot overflow. A sign, a space or
  // an empty text is refused.
  if (text == nullptr || *text == '\0' || strlen(text) > 9) return false;
  uint64_t n = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(*c - '0');
  }
  if (n < low || n > high) return false;
  *value = n;
  return true;
}

std::string FindInstalledSaver(const std::string& name, const std::string& binFolder) {
  const std::string file = name + ".scr";
  std::string candidate = binFolder + "/" + file;
  if (access(candidate.c_str(), X_OK) == 0) return candidate;
  const char* path = getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty and relative PATH entries are skipped, so the PATH search does not depend on the
    // working folder.
    if (folder.empty() || folder[0] != '/') continue;
    candidate = folder + "/" + file;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

int ParseWatchOptions(int argc, char** argv, WatchOptions* options) {
  const char* minutes = nullptr;
  options->binFolder = HomeBin();
  // With opterr set to 0 and the leading ':' in ":h", getopt_long prints nothing itself. It
  // returns ':' for a missing value and '?' for an unknown option, and Refuse reports each one.
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1) {
    switch (c) {
      case kSaver: options->saverName = optarg; break;
      case kMinutes: minutes = optarg; break;
      case kBinDir: options->binFolder = optarg; break;
      case kStatus: options->status = true; break;
      case kVersion: printf("glimmer-idle %s\n", GLIMMERKIT_VERSION); return 0;
      case 'h': PrintHelp(); return 0;
      // optind has already moved past the offending option, so argv[optind - 1] names it.
      case ':': return Refuse(std::string("option ") + argv[optind - 1] + " needs a value");
      default: return Refuse(std::string("unknown option ") + argv[optind - 1] + " (see --help)");
    }
  }
  if (optind < argc) return Refuse(std::string("unexpected argument '") + argv[optind] + "' (see --help)");
  if (options->status) return -1;

  if (minutes != nullptr) {
    uint64_t n = 0;
    if (!ParseBoundedNumber(minutes, 1, kMostMinutes, &n)) {
      return Refuse(std::string("the idle time '") + minutes + "' is not a whole number of minutes from 1 to 1440");
    }
    // For example, --minutes 15 gives 15 × 60 × 1000 = 900000 ms.
    options->timeoutMs = n * 60 * 1000;
  }
  // Read after --minutes, so it wins when both are given: GLIMMER_IDLE_SECONDS=30 makes the
  // timeout 30000 ms whatever --minutes said.
  if (const char* seconds = getenv("GLIMMER_IDLE_SECONDS"); seconds != nullptr && *seconds != '\0') {
    uint64_t n = 0;
    if (!ParseBoundedNumber(seconds, 1, kMostMinutes * 60, &n)) {
      return Refuse(std::string("GLIMMER_IDLE_SECONDS '") + seconds + "' is not a whole number of seconds from 1 to 86400");
    }
    options->timeoutMs = n * 1000;
  }

  std::string& name = options->saverName;
  // "stars.scr" becomes "stars". A bare ".scr" is kept whole and then refused for its leading dot.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".scr") == 0) name.resize(name.size() - 4);
  if (name.empty()) return Refuse("no saver named: give --saver NAME of an installed saver");
  if (!IsPlainName(name)) return Refuse("'" + name + "' is not a saver name");
  options->saverPath = FindInstalledSaver(name, options->binFolder);
  if (options->saverPath.empty()) {
    return Refuse("no saver " + name + " is installed (no program " + name + ".scr in " + options->binFolder +
                  " or on PATH)");
  }
  return -1;
}
