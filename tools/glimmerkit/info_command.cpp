// glimmerkit info: shows a package as the saver reads it, and names what is
// wrong with a damaged one (exit code 1 then).
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "package/package_layout.h"
#include "platform/file_limits.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/distinct_pictures.h"
#include "tools/glimmerkit/file_bytes.h"
#include "tools/glimmerkit/package_file.h"
#include "tools/glimmerkit/photo_set_files.h"
#include "tools/glimmerkit/shown_text.h"

namespace {

constexpr const char* kName = "info";

// Labels for the settings bytes, each naming the byte at its own index and printed in this order.
const char* const kSettingNames[kSettingsSize] = {
    "imageCount", "satelliteCount", "distanceIndex", "orbitEnabled", "orbitStep",
    "spinStepX",  "spinStepY",      "spinStepZ",     "slowTimer",
};

void PrintHelp() {
  printf(
      "usage: glimmerkit info PACKAGE.DAT\n"
      "\n"
      "Shows the banner, the nine settings, the name, the description and each\n"
      "picture's offset, size and dimensions, then anything that is wrong, and\n"
      "the packages of its photo set (PACKAGE.set beside it), if it has one.\n"
      "Exits with 1 when the package is damaged.\n"
      "\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

// Prints one picture line: the zero-based slot is shown one-based, and an offset of 0 marks an
// empty slot. The size is shown only when it is nonzero, and the dimensions only when a width was
// read, so slot 0 at offset 512 with no facts prints "  1  offset 512".
void PrintPicture(const PictureReport& picture) {
  printf("  %d  ", picture.slot + 1);
  if (picture.offset == 0) {
    printf("empty\n");
    return;
  }
  printf("offset %u", picture.offset);
  if (picture.length != 0) printf("  size %zu bytes", picture.length);
  if (picture.facts.width != 0)
    printf("  %u x %u  %s%s%s", picture.facts.width, picture.facts.height, picture.facts.colours.c_str(),
           picture.facts.progressive ? ", progressive" : "", picture.facts.arithmetic ? ", arithmetic" : "");
  printf("\n");
}

}  // namespace

int RunInfoCommand(int argc, char** argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  // Resets getopt, which may already have parsed another command's words in this process.
  optind = 1;
  // Keeps getopt silent so that CommandError gives the only message.
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    if (option == 'h') {
      PrintHelp();
      return 0;
    }
    // Anything but -h is an unknown option, and it exits with 2.
    return CommandError(kName, std::string("unknown option ") + argv[optind - 1], 2);
  }
  // Exactly one package is taken; none or two is a usage error with code 2.
  if (argc - optind != 1) return CommandError(kName, "give one package (see glimmerkit info --help)", 2);

  PackageFile file;
  PackageReport report;
  bool package = OpenAndCheckPackage(kName, argv[optind], &file, &report);
  // What a file that is no package holds is still shown: it tells what it is.
  if (!package && report.notAPackage.empty()) return 1;

  printf("package: %s (%zu bytes)\n", Shown(argv[optind]).c_str(), report.size);
  printf("banner: \"%s\"\n", Shown(report.banner).c_str());
  printf("settings:\n");
  for (uint32_t i = 0; i < kSettingsSize; ++i) {
    // orbitEnabled and slowTimer print unsigned (0 to 255), while the others print signed: byte
    // 0xFF shows as 255 for slowTimer but -1 for spinStepX.
    int value = i == kOrbitEnabledByte || i == kSlowTimerByte ? report.settings[i]
                                                               : static_cast<int8_t>(report.settings[i]);
    printf("  %-15s %d\n", kSettingNames[i], value);
  }
  printf("name: \"%s\"\n", Shown(report.name).c_str());
  printf("description: \"%s\"\n", Shown(report.description).c_str());
  printf("pictures:\n");
  for (const PictureReport& picture : report.pictures) PrintPicture(picture);
  for (const std::string& note : report.notes) printf("note: %s\n", note.c_str());
  std::vector<std::filesystem::path> members;
  std::string error;
  std::filesystem::path set = PhotoSetFolder(argv[optind]);
  // A set that cannot be listed is only reported and does not change the exit code.
  if (!ListPhotoSetMembers(set, &members, &error))
    printf("photo set: %s\n", Shown(error).c_str());
  else if (!members.empty()) {
    // The photos of the whole set, each once: its last package is filled
    // up with the first photos.
    DistinctPictures distinct;
    // This package goes in first, so the photos that the last member repeats are counted once.
    distinct.Add(file.data(), file.size(), report);
    std::string unread;
    for (const std::filesystem::path& member : members) {
      std::vector<uint8_t> bytes;
      if (!ReadFileBytes(member.string(), &bytes, &error, platform::kMaxPackageFileBytes, "a package")) {
        // An unreadable member is skipped, and only the latest such error is kept for the summary
        // line.
        unread = "; " + error;
        continue;
      }
      distinct.Add(bytes.data(), bytes.size(), InspectPackage(bytes));
    }
    // The member list is non-empty here, so front() and back() are valid.
    printf("photo set: %s holds %zu more package%s (%s to %s), shown in turn after this one; %zu photos in all%s\n",
           Shown(set.string()).c_str(), members.size(), members.size() == 1 ? "" : "s",
           members.front().filename().c_str(), members.back().filename().c_str(), distinct.count(),
           Shown(unread).c_str());
  }
  // Notes never fail the command; only a refused open or a listed problem gives 1.
  return package && report.problems.empty() ? 0 : 1;
}
