// glimmerkit watch: keeps a saver installed from a folder of photos in step
// with the folder, by a systemd user unit that updates it when the folder
// changes.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/saver_watch.h"
#include "tools/glimmerkit/user_units.h"

namespace {

constexpr const char* kName = "watch";

void PrintHelp() {
  printf(
      "usage: glimmerkit watch NAME [--stop | --run]\n"
      "\n"
      "Keeps the saver NAME, installed from a folder of photos (glimmerkit install\n"
      "FOLDER), in step with the folder: a systemd user unit,\n"
      "~/.config/systemd/user/glimmer-watch-NAME.service, waits for the folder and\n"
      "the folders below it to change and then updates the saver (glimmerkit\n"
      "update NAME), once the folder has been still for 5 seconds and within a\n"
      "minute of the first change. Nothing runs while nothing changes.\n"
      "\n"
      "      --stop          stop watching: the unit is stopped and removed\n"
      "      --run           what the unit runs: watch and update, in the foreground\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

enum LongOnly { kStop = 256, kRun };

const option kOptions[] = {{"stop", no_argument, nullptr, kStop},
                           {"run", no_argument, nullptr, kRun},
                           {"help", no_argument, nullptr, 'h'},
                           {nullptr, 0, nullptr, 0}};

}  // namespace

// After the options and the name are checked, --run hands over to RunWatch in the foreground,
// --stop removes the watch, and otherwise SetUpWatch creates it and `done` holds the report
// printed after the message.
int RunWatchCommand(int argc, char** argv) {
  bool stop = false, run = false;
  // optind is reset so getopt_long scans this argv from its start, even when it was used earlier
  // in the process; opterr 0 silences getopt's own messages, so CommandError prints the only one.
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (option) {
      case kStop: stop = true; break;
      case kRun: run = true; break;
      case 'h': PrintHelp(); return 0;
      default:
        // argv[optind - 1] is the argument getopt_long last consumed, quoted so the user sees
        // which one was refused.
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit watch --help)", 2);
    }
  }
  if (argc - optind != 1) return CommandError(kName, "give one saver's name (see glimmerkit watch --help)", 2);
  // The two modes exclude each other; like the other usage errors this exits with 2.
  if (stop && run) return CommandError(kName, "--stop and --run go alone", 2);
  std::string name = argv[optind], error, done;
  // The name is checked before it is used to find or name anything.
  if (!IsSafeSaverName(name, &error)) return CommandError(kName, error, 2);
  if (run) return RunWatch(name);
  if (stop) {
    // RemoveWatchOf returning false is reported as there being no watch to stop, and the exit
    // status is that of CommandError.
    if (!RemoveWatchOf(name)) return CommandError(kName, name + " is not watched");
    printf("glimmerkit watch: %s is no longer watched\n", name.c_str());
    return 0;
  }
  if (!SetUpWatch(name, &done, &error)) return CommandError(kName, error);
  printf("glimmerkit watch: %s is kept in step with its photos\n%s", name.c_str(), done.c_str());
  return 0;
}
