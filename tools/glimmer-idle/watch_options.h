// The watcher's command line: which saver, after how long, and --status.
#pragma once

#include <cstdint>
#include <string>

struct WatchOptions {
  std::string saverName;    // NAME of NAME.scr
  std::string saverPath;    // the NAME.scr found, absolute
  std::string binFolder;    // where NAME.scr is looked for first
  uint64_t timeoutMs = 10 * 60 * 1000;
  bool status = false;
};

// Reads argv into `options`. Returns -1 to go on, else the exit code to end
// with (0 after --help or --version; 2 after a bad argument, whose cause is
// printed as one line on stderr). GLIMMER_IDLE_SECONDS, when set, gives the
// timeout in seconds instead of --minutes: tests wait seconds, not minutes.
int ParseWatchOptions(int argc, char** argv, WatchOptions* options);

// Finds NAME.scr (executable) in `binFolder`, else on PATH. Empty when none.
std::string FindInstalledSaver(const std::string& name, const std::string& binFolder);

// Reads a whole decimal number in [low, high]; false for anything else.
bool ParseBoundedNumber(const char* text, uint64_t low, uint64_t high, uint64_t* value);
