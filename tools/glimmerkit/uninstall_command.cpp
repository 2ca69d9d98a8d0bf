// glimmerkit uninstall: removes what install made: the saver's folder, its
// link and its entry in ~/.xscreensaver. The saver's settings stay, so a
// saver installed again keeps them.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/xscreensaver_programs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "uninstall";

void PrintHelp() {
  printf(
      "usage: glimmerkit uninstall NAME [--bin-dir DIR]\n"
      "\n"
      "Removes the saver NAME: its folder in the data root, the link NAME.scr and its\n"
      "entry in ~/.xscreensaver.\n"
      "\n"
      "      --bin-dir DIR   where the link is (default ~/.local/bin)\n"
      "  -h, --help          this text\n");
}

}  // namespace

int RunUninstallCommand(int argc, char** argv) {
  fs::path binFolder;
  int code = ParseBinFolderOption(kName, argc, argv, PrintHelp, &binFolder);
  if (code >= 0) return code;
  if (argc - optind != 1) return CommandError(kName, "give one saver's name (see glimmerkit uninstall --help)", 2);
  std::string name = argv[optind], error;
  if (!IsSafeSaverName(name, &error)) return CommandError(kName, error, 2);

  std::error_code failure;
  fs::path folder = InstalledSaversFolder() / name;
  fs::path link = binFolder / (name + ".scr");
  std::string removed;
  // Only what install makes: a folder with the package, a link.
  if (fs::is_regular_file(folder / (name + ".DAT"), failure)) {
    if (fs::remove_all(folder, failure) == static_cast<std::uintmax_t>(-1) || failure)
      return CommandError(kName, "cannot remove " + folder.string() + ": " + failure.message());
    removed += " " + folder.string();
  }
  if (fs::is_symlink(fs::symlink_status(link, failure))) {
    if (!fs::remove(link, failure))
      return CommandError(kName, "cannot remove " + link.string() + ": " + failure.message());
    removed += " " + link.string();
  }
  bool edited = false;
  if (!EditXscreensaverFile(XscreensaverFilePath(), XscreensaverCommand(link), false, &edited, &error))
    return CommandError(kName, error);
  if (edited) removed += " and its entry in " + XscreensaverFilePath();
  if (removed.empty()) return CommandError(kName, "no saver named " + name + " is installed");
  printf("glimmerkit uninstall: removed %s:%s\n", name.c_str(), removed.c_str());
  return 0;
}
