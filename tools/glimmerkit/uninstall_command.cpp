// glimmerkit uninstall: removes what install made: the saver's folder, its
// link and its entry in ~/.xscreensaver, and what the saver made: its key
// in the settings file.
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "package/package_layout.h"
#include "platform/file_limits.h"
#include "songs/sound_setting.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/desktop_themes.h"
#include "tools/glimmerkit/file_bytes.h"
#include "tools/glimmerkit/idle_autostart.h"
#include "tools/glimmerkit/package_inspector.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/saver_lock.h"
#include "tools/glimmerkit/saver_watch.h"
#include "tools/glimmerkit/staging_leftovers.h"
#include "tools/glimmerkit/xscreensaver_programs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "uninstall";

void PrintHelp() {
  printf(
      "usage: glimmerkit uninstall NAME [OPTIONS]\n"
      "\n"
      "Removes the saver NAME: its folder in the data root, the link NAME.scr, its\n"
      "entry in ~/.xscreensaver (giving back the file as it was before the first\n"
      "install when no other saver's entry is left), its settings, its desktop\n"
      "theme, the idle watcher's start with the session when it starts this\n"
      "saver, and the watch of its folder of photos. A NAME.scr that is not a link to the saver engine is someone\n"
      "else's: then nothing is removed, unless forced.\n"
      "\n"
      "      --bin-dir DIR   where the link is (default ~/.local/bin)\n"
      "      --saver PATH    the engine the link points at, when it is not named\n"
      "                      glimmer-saver\n"
      "  -f, --force         remove the saver even though NAME.scr is not a link to\n"
      "                      the engine; a link is removed, anything else is left\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

enum LongOnly { kBinDir = 256, kSaver };

const option kOptions[] = {
    {"bin-dir", required_argument, nullptr, kBinDir}, {"saver", required_argument, nullptr, kSaver},
    {"force", no_argument, nullptr, 'f'},             {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int RunUninstallCommand(int argc, char** argv) {
  fs::path binFolder = DefaultProgramsFolder();
  std::string saverGiven;
  bool force = false;
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "fh", kOptions, nullptr)) != -1) {
    switch (option) {
      case kBinDir: binFolder = optarg; break;
      case kSaver: saverGiven = optarg; break;
      case 'f': force = true; break;
      case 'h': PrintHelp(); return 0;
      default:
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit uninstall --help)", 2);
    }
  }
  if (argc - optind != 1) return CommandError(kName, "give one saver's name (see glimmerkit uninstall --help)", 2);
  std::string name = argv[optind], error;
  if (!IsSafeSaverName(name, &error)) return CommandError(kName, error, 2);

  std::error_code failure;
  binFolder = fs::absolute(binFolder, failure);
  fs::path folder = InstalledSaversFolder() / name;
  fs::path link = binFolder / (name + ".scr");
  // The engine only serves to recognise the link: it need not be there
  // any more, and none found is no error.
  std::string ignored;
  fs::path engine = saverGiven.empty() ? FindSaverEngine("", &ignored) : fs::absolute(saverGiven, failure);

  // Not while an install or uninstall of the same saver is under way, and
  // what is there is looked at only once the lock is held; what an install
  // that was cut off left goes too.
  SaverLock lock;
  std::string removed;
  if (fs::is_directory(InstalledSaversFolder(), failure)) {
    if (!lock.Take(InstalledSaversFolder(), name, &error)) return CommandError(kName, error);
    if (int cleaned = CleanStagingLeftovers(InstalledSaversFolder(), name))
      removed += " " + std::to_string(cleaned) + " folder" + (cleaned == 1 ? "" : "s") + " left by an install cut off;";
  }

  // Someone else's NAME.scr: nothing is removed unless forced, so that the
  // saver's folder does not go while its name is taken.
  bool linkThere = fs::exists(fs::symlink_status(link, failure));
  bool linked = fs::is_symlink(fs::symlink_status(link, failure));
  bool ours = IsEngineLink(link, engine);
  std::string left;
  if (linkThere && !ours) {
    std::string what = linked ? link.string() + " links to " + fs::read_symlink(link, failure).string() +
                                    ", not to the saver engine"
                              : link.string() + " is not a link to the saver engine";
    if (!force) return CommandError(kName, what + "; nothing removed (--force removes the saver all the same)");
    if (!linked) left = "; left " + link.string() + ": not a link";
  }

  // Only what install makes: a folder with the package, a link.
  std::string settingsName;
  if (fs::is_regular_file(folder / (name + ".DAT"), failure)) {
    settingsName = SettingsNameOf(folder / (name + ".DAT"));
    if (fs::remove_all(folder, failure) == static_cast<std::uintmax_t>(-1) || failure)
      return CommandError(kName, "cannot remove " + folder.string() + ": " + failure.message());
    removed += " " + folder.string();
  }
  // A link gone since it was looked at (someone else removed it) is no
  // failure; only a link that stays is.
  if (linked) {
    bool gone = fs::remove(link, failure);
    if (failure) return CommandError(kName, "cannot remove " + link.string() + ": " + failure.message());
    if (gone) removed += " " + link.string();
  }
  bool edited = false;
  if (!EditXscreensaverFile(XscreensaverFilePath(), XscreensaverCommand(link), XscreensaverEdit::kRemove, &edited,
                            &error))
    return CommandError(kName, error);
  if (edited) removed += "; its entry in " + XscreensaverFilePath();
  if (!settingsName.empty() && DeleteSaverSettings(settingsName.c_str()) == ERROR_SUCCESS)
    removed += "; its settings";
  if (RemoveDesktopTheme(name)) removed += "; its desktop theme";
  if (RemoveIdleStartOf(name)) removed += "; the idle watcher's start with the session";
  if (RemoveWatchOf(name)) removed += "; the watch of its photos";
  if (removed.empty()) return CommandError(kName, "no saver named " + name + " is installed" + left);
  printf("glimmerkit uninstall: removed %s:%s%s\n", name.c_str(), removed.c_str(), left.c_str());
  return 0;
}
