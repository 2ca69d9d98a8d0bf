// glimmerkit: what a person uses around the saver engine. One subcommand a
// file; this table is all main knows of them.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/shown_text.h"

namespace {

// `run` gets argv shifted by one, so the command's own name is its argv[0].
struct Command {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);
};

// The order of this table is the order of the usage text.
const Command kCommands[] = {
    {"pack", "write a content package from photographs and settings", RunPackCommand},
    {"info", "show a content package and check it for damage", RunInfoCommand},
    {"extract", "write a package's pictures out as JPEG files", RunExtractCommand},
    {"snapshot", "render a package as the saver shows it, to a PNG file", RunSnapshotCommand},
    {"show", "show a package's scene on the display", RunShowCommand},
    {"install", "make a saver of a package: its folder, its link, its xscreensaver entry", RunInstallCommand},
    {"uninstall", "remove an installed saver", RunUninstallCommand},
    {"list", "list the installed savers", RunListCommand},
    {"set", "choose how an installed saver shows its photo set", RunSetCommand},
    {"update", "pack a saver's folder of photos again and install the result", RunUpdateCommand},
    {"watch", "keep a saver in step with its folder of photos, by a systemd user unit", RunWatchCommand},
};

void PrintUsage(FILE* out) {
  fprintf(out, "usage: glimmerkit COMMAND [OPTIONS] [ARGUMENTS]\n\ncommands:\n");
  for (const Command& command : kCommands) fprintf(out, "  %-10s %s\n", command.name, command.summary);
  fprintf(out, "\n'glimmerkit COMMAND --help' tells more about each; 'glimmerkit --version' the version.\n");
}

}  // namespace

// Messages name files and texts the tool did not write: they reach the
// terminal escaped.
int CommandError(const char* command, const std::string& message, int code) {
  // The code is returned so that callers can write `return CommandError(...)`.
  fprintf(stderr, "glimmerkit %s: %s\n", command, Shown(message).c_str());
  return code;
}

int main(int argc, char** argv) {
  // With no command, usage goes to stderr and the exit code is 2, unlike an asked-for help, which
  // goes to stdout with 0.
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const char* name = argv[1];
  if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0 || strcmp(name, "help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (strcmp(name, "--version") == 0 || strcmp(name, "-V") == 0) {
    printf("glimmerkit %s\n", GLIMMERKIT_VERSION);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (strcmp(name, command.name) != 0) continue;
    // Every command answers --version alike, wherever it stands among the
    // options.
    for (int i = 2; i < argc && strcmp(argv[i], "--") != 0; ++i) {
      if (strcmp(argv[i], "--version") == 0) {
        printf("glimmerkit %s\n", GLIMMERKIT_VERSION);
        return 0;
      }
    }
    // Shifting by one lets the command's getopt start at index 1 as usual.
    return command.run(argc - 1, argv + 1);
  }
  // The unknown name is escaped, since it comes straight from the command line.
  fprintf(stderr, "glimmerkit: unknown command '%s'\n", Shown(name).c_str());
  PrintUsage(stderr);
  return 2;
}
