// glimmerkit extract: writes each picture of a package out as a JPEG file,
// picture1.jpg to picture6.jpg by slot.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/file_bytes.h"
#include "tools/glimmerkit/package_file.h"

namespace {

constexpr const char* kName = "extract";

void PrintHelp() {
  printf(
      "usage: glimmerkit extract [--output-dir DIR] PACKAGE.DAT\n"
      "\n"
      "Writes the package's pictures as DIR/pictureN.jpg, N being the slot (1 to 6).\n"
      "\n"
      "  -C, --output-dir DIR   where to write them, made when missing (default: the\n"
      "                         current folder)\n"
      "  -h, --help             this text\n"
      "      --version          the version\n");
}

}  // namespace

int RunExtractCommand(int argc, char** argv) {
  static const option kOptions[] = {
      {"output-dir", required_argument, nullptr, 'C'}, {"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  std::string folder = ".";
  // Resets getopt so that parsing starts after the subcommand's name, even when options were
  // parsed before in this process; opterr 0 leaves the messages to CommandError.
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "C:h", kOptions, nullptr)) != -1) {
    switch (option) {
      case 'C': folder = optarg; break;
      case 'h': PrintHelp(); return 0;
      default:
        // argv[optind - 1] is the argument getopt_long last took, and the message names it; exit
        // code 2 marks wrong usage.
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1], 2);
    }
  }
  // Exactly one operand must remain after the options.
  if (argc - optind != 1) return CommandError(kName, "give one package (see glimmerkit extract --help)", 2);

  PackageFile file;
  PackageReport report;
  if (!OpenAndCheckPackage(kName, argv[optind], &file, &report)) return 1;
  std::string error;
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  // is_directory decides, not the result of create_directories: an existing folder passes, and
  // failure only supplies the reason.
  if (!std::filesystem::is_directory(folder))
    return CommandError(kName, "cannot make " + folder + ": " + (failure ? failure.message() : "not a directory"));

  int failures = 0, written = 0;
  for (const PictureReport& picture : report.pictures) {
    if (picture.offset == 0) continue;
    // Only a damaged picture with no known length is skipped; one with a problem but a length is
    // still written.
    if (!picture.problem.empty() && picture.length == 0) {
      CommandError(kName, "picture " + std::to_string(picture.slot + 1) + " not written: " + picture.problem);
      ++failures;
      continue;
    }
    // Slots count from 0: slot 0 becomes picture1.jpg.
    std::string path = folder + "/picture" + std::to_string(picture.slot + 1) + ".jpg";
    // A folder that refuses one picture refuses them all: said once.
    if (!WriteFileBytes(path, file.data() + picture.offset, picture.length, &error)) return CommandError(kName, error);
    ++written;
  }
  printf("glimmerkit extract: wrote %d picture%s to %s\n", written, written == 1 ? "" : "s", folder.c_str());
  // Any skipped picture makes the exit code 1, even when others were written.
  return failures == 0 ? 0 : 1;
}
