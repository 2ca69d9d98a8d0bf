// glimmerkit set: how an installed saver shows its photo set, kept in the
// saver's settings key, where the saver reads it when the set starts.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/photo_set_options.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/shown_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "set";

void PrintHelp() {
  printf(
      "usage: glimmerkit set NAME [--order in-turn|shuffled] [--minutes N]\n"
      "\n"
      "Chooses how the installed saver NAME shows its photo set; without options,\n"
      "says what it shows now.\n"
      "\n"
      "      --order in-turn   its packages one after the other, each start going on\n"
      "                        from the one after the package shown last (the default)\n"
      "      --order shuffled  a new order each time round the set, never the same\n"
      "                        package twice in a row\n"
      "      --minutes N       how long each package shows, 1 to 60 (default 1)\n"
      "  -h, --help            this text\n"
      "      --version         the version\n");
}

// The long-only options start at 256, beyond any character value getopt_long can return for a
// short option such as 'h'; kMinutes is therefore 257.
enum LongOnly { kOrder = 256, kMinutes };

const option kOptions[] = {
    {"order", required_argument, nullptr, kOrder},
    {"minutes", required_argument, nullptr, kMinutes},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int RunSetCommand(int argc, char** argv) {
  PhotoSetChoicesGiven given;
  std::string error;
  // optind goes back to 1 so the scan starts at argv[1] whatever an earlier getopt call in this
  // process left. opterr 0 keeps getopt quiet, so the default case below reports bad options
  // itself.
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (option) {
      case kOrder:
        if (!ParseSetOrder(optarg, &given, &error)) return CommandError(kName, error, 2);
        break;
      case kMinutes:
        if (!ParseSetMinutes(optarg, &given, &error)) return CommandError(kName, error, 2);
        break;
      case 'h': PrintHelp(); return 0;
      default:
        // getopt_long returns '?' both for an unknown option and for --order or --minutes without
        // a value; argv[optind - 1] is then the argument it was reading.
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit set --help)", 2);
    }
  }
  // Once the options are read exactly one operand must remain. getopt_long moves the operand
  // behind the options, so NAME may be given before or after them.
  if (argc - optind != 1) return CommandError(kName, "give one saver's name (see glimmerkit set --help)", 2);
  std::string name = argv[optind];
  if (!IsSafeSaverName(name, &error)) return CommandError(kName, error, 2);
  // A saver counts as installed when its folder holds NAME.DAT as a regular file: "aurora" looks
  // for aurora/aurora.DAT in the installed savers' folder.
  fs::path package = InstalledSaversFolder() / name / (name + ".DAT");
  std::error_code failure;
  if (!fs::is_regular_file(package, failure))
    return CommandError(kName, "no saver named " + name + " is installed (glimmerkit list shows them)");
  std::string settingsName = SettingsNameOf(package);
  if (settingsName.empty()) return CommandError(kName, package.string() + ": cannot read the saver's name from it");

  // The current choices are read first. Without options they are only described. With options,
  // StoreChoicesGiven gets them to update, so the printed line shows the result.
  PhotoSetChoices choices = ReadPhotoSetChoices(settingsName.c_str());
  if (given.any() && !StoreChoicesGiven(settingsName, given, &choices, &error)) return CommandError(kName, error);
  printf("glimmerkit set: %s shows its photo set %s\n", name.c_str(), DescribeChoices(choices).c_str());
  return 0;
}
