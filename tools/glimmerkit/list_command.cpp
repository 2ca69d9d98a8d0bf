// glimmerkit list: the savers installed in the data root, with what their
// packages hold and whether their link is in place.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_limits.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/distinct_pictures.h"
#include "tools/glimmerkit/file_bytes.h"
#include "tools/glimmerkit/package_inspector.h"
#include "tools/glimmerkit/photo_set_files.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/shown_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "list";

void PrintHelp() {
  printf(
      "usage: glimmerkit list [--bin-dir DIR]\n"
      "\n"
      "Lists the installed savers: name, the saver's own name, pictures (with those\n"
      "of its photo set, each counted once, and in how many packages), songs and the\n"
      "link that runs it.\n"
      "\n"
      "      --bin-dir DIR   where the links are (default ~/.local/bin)\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

// Adds the pictures the package at `path` holds to `pictures`; false with
// `what` saying why when it cannot be read, and `damaged` set when it is
// damaged.
bool CountPictures(const fs::path& path, DistinctPictures* pictures, bool* damaged, std::string* name,
                   std::string* what) {
  // The file is read whole, and refused above kMaxPackageFileBytes.
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path.string(), &bytes, &error, platform::kMaxPackageFileBytes, "a package")) {
    *what = Shown(error);
    return false;
  }
  PackageReport report = InspectPackage(bytes);
  // Pictures are counted even when the inspection found problems, so a damaged package still shows
  // what it holds.
  pictures->Add(bytes.data(), bytes.size(), report);
  *damaged = *damaged || !report.problems.empty();
  if (name != nullptr) *name = report.name;
  return true;
}

}  // namespace

int RunListCommand(int argc, char** argv) {
  fs::path binFolder;
  // A non-negative result is an exit code to return at once (help, version or a bad option); a
  // negative one means go on.
  int code = ParseBinFolderOption(kName, argc, argv, PrintHelp, &binFolder);
  if (code >= 0) return code;
  // Any operand left after the options is an error, with exit code 2.
  if (argc != optind) return CommandError(kName, "takes no arguments (see glimmerkit list --help)", 2);

  std::error_code failure;
  fs::path savers = InstalledSaversFolder();
  std::vector<std::string> names;
  // A folder that is missing or unreadable simply ends the loop, so it is reported as "no savers
  // installed".
  for (fs::directory_iterator it(savers, failure), end; !failure && it != end; it.increment(failure)) {
    std::string name = it->path().filename().string();
    std::error_code ignored;
    // A saver is an entry not starting with '.' whose folder holds a regular file with its own
    // name plus .DAT. For example, beach counts when beach/beach.DAT exists.
    if (name[0] != '.' && fs::is_regular_file(it->path() / (name + ".DAT"), ignored)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    printf("glimmerkit list: no savers installed in %s\n", Shown(savers.string()).c_str());
    return 0;
  }
  for (const std::string& name : names) {
    std::string what, saverName, error;
    DistinctPictures distinct;
    bool damaged = false;
    fs::path package = savers / name / (name + ".DAT");
    // When the package cannot be read, `what` keeps the read error, which is printed in place of
    // the counts.
    if (CountPictures(package, &distinct, &damaged, &saverName, &what)) {
      // A photo set's members count with the package: one saver.
      std::vector<fs::path> members;
      if (!ListPhotoSetMembers(PhotoSetFolder(package), &members, &error)) damaged = true;
      for (const fs::path& member : members) {
        std::string ignored;
        // A member that cannot be read marks the saver damaged; its message is dropped.
        if (!CountPictures(member, &distinct, &damaged, nullptr, &ignored)) damaged = true;
      }
      size_t pictures = distinct.count();
      what = "\"" + Shown(saverName) + "\", " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures");
      // The package itself plus its members. For example, two members give "in 3 packages".
      if (!members.empty()) what += " in " + std::to_string(members.size() + 1) + " packages";
      if (damaged) what += ", damaged";
    }
    size_t songs = 0;
    std::error_code ignored;
    for (fs::directory_iterator it(savers / name, ignored), end; !ignored && it != end; it.increment(ignored))
      songs += strncasecmp(it->path().filename().c_str(), "juk", 3) == 0;
    fs::path link = binFolder / (name + ".scr");
    std::string run = "no link in " + binFolder.string();
    // symlink_status looks at the link itself, while exists follows it. A dangling link is
    // therefore reported as broken, with its target, and a link name that is no symlink counts as
    // "no link".
    if (fs::is_symlink(fs::symlink_status(link, ignored)))
      run = fs::exists(link, ignored) ? link.string()
                                      : link.string() + " is broken: " + fs::read_symlink(link, ignored).string() +
                                            " is missing";
    // The name is padded to 20 columns. Every text that comes from the file system is escaped by
    // Shown.
    printf("%-20s %s, %zu song%s; %s\n", Shown(name).c_str(), what.c_str(), songs, songs == 1 ? "" : "s",
           Shown(run).c_str());
  }
  return 0;
}
