/*
 * Sets up and removes a session start of the idle watcher glimmer-idle for one saver: a systemd
 * user unit and an XDG autostart entry that run the same command, each opening with the kOurs
 * line. CheckIdleStart finds the watcher and refuses paths the files cannot quote and files not
 * marked as ours. SetUpIdleStart repeats that check, writes both files and, when a user manager
 * runs, reloads, enables and restarts the unit. RemoveIdleStartOf acts only when the unit's
 * --saver word names the saver asked for.
 */
#include "tools/glimmerkit/idle_autostart.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/glimmerkit/user_units.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnit = "glimmer-idle.service";
// The first line of every file of ours: what is not ours is never replaced
// or removed.
constexpr const char* kOurs = "# Written by glimmerkit install --when-idle; glimmerkit uninstall removes it.";

fs::path UnitPath() { return UserUnitPath(kUnit); }
fs::path AutostartPath() { return UserConfigFolder() / "autostart/glimmer-idle.desktop"; }

// A folder also passes access with X_OK, so folders are excluded here.
bool IsExecutable(const fs::path& path) { return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }

// glimmer-idle beside this program (or built with it), else on PATH.
fs::path FindWatcher() {
  std::error_code failure;
  fs::path self = fs::read_symlink("/proc/self/exe", failure);
  // A watcher beside the running program is preferred over one on PATH.
  if (!failure && IsExecutable(self.parent_path() / "glimmer-idle")) return self.parent_path() / "glimmer-idle";
#ifdef GLIMMER_IDLE_BUILT_AT
  if (!failure && self == GLIMMERKIT_BUILT_AT && IsExecutable(GLIMMER_IDLE_BUILT_AT)) return GLIMMER_IDLE_BUILT_AT;
#endif
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  // Only absolute PATH entries count, so an empty or relative entry never finds a watcher in the
  // current folder.
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && folder[0] == '/' && IsExecutable(fs::path(folder) / "glimmer-idle"))
      return fs::path(folder) / "glimmer-idle";
  return fs::path();
}

bool IsOurs(const fs::path& path) { return IsMarkedFile(path, kOurs); }

bool WriteOurs(const fs::path& path, const std::string& text, std::string* error) {
  return WriteMarkedFile(path, kOurs, text, error);
}

}  // namespace

std::vector<std::string> JoinWhenIdleMinutes(int argc, char** argv) {
  std::vector<std::string> joined;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--") {
      // Everything after -- is copied as it stands.
      joined.insert(joined.end(), argv + i, argv + argc);
      break;
    }
    // A word with no dot or slash is no package or song: it is the value
    // (and a wrong one is refused as such).
    if (argument == "--when-idle" && i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-' &&
        std::string(argv[i + 1]).find_first_of("./") == std::string::npos)
      argument += std::string("=") + argv[++i];
    // --when-idle 10 pack.dat becomes --when-idle=10 pack.dat, while --when-idle photos/a.dat
    // keeps both words apart; --when-idle abc becomes --when-idle=abc and is refused later.
    joined.push_back(argument);
  }
  return joined;
}

bool ParseIdleMinutes(const std::string& text, int* minutes) {
  // At most four digits keeps stoi far from overflow; leading zeros pass, so 0010 is 10.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int n = std::stoi(text);
  // The range is 1 to 1440 minutes, that is, up to one day.
  if (n < 1 || n > 1440) return false;
  *minutes = n;
  return true;
}

bool CheckIdleStart(const fs::path& binFolder, std::string* error) {
  fs::path watcher = FindWatcher();
  if (watcher.empty()) return *error = "cannot find the idle watcher glimmer-idle beside glimmerkit or on PATH", false;
  // Both files quote paths in double quotes; these characters would need
  // escapes of two different kinds there.
  for (const fs::path& path : {watcher, binFolder}) {
    if (path.string().find_first_of("\"\\`$%\n") != std::string::npos)
      return *error = path.string() + ": a path with quotes, backslashes, '$' or '%' cannot be started with the session",
             false;
  }
  std::error_code failure;
  for (const fs::path& path : {UnitPath(), AutostartPath()}) {
    // symlink_status lets a link at the path, even a dangling one, block the install.
    if (fs::exists(fs::symlink_status(path, failure)) && !IsOurs(path))
      return *error = path.string() + " exists and is not glimmerkit's: it is left as it is", false;
  }
  return true;
}

bool SetUpIdleStart(const std::string& name, const fs::path& binFolder, int minutes, std::string* done,
                    std::string* error) {
  if (!CheckIdleStart(binFolder, error)) return false;
  fs::path watcher = FindWatcher();
  // With the watcher /usr/bin/glimmer-idle, the saver beach and 10 minutes:
  // "/usr/bin/glimmer-idle" --saver beach --minutes 10 --bin-dir "BIN".
  std::string command = "\"" + watcher.string() + "\" --saver " + name + " --minutes " + std::to_string(minutes) +
                        " --bin-dir \"" + binFolder.string() + "\"";
  std::string about = "the saver " + name + " after " + std::to_string(minutes) + " idle minute" +
                      (minutes == 1 ? "" : "s");
  if (!WriteOurs(UnitPath(),
                 "[Unit]\n"
                 "Description=Glimmerkit idle watcher: starts " + about + "\n"
                 "PartOf=graphical-session.target\n"
                 "After=graphical-session.target\n"
                 "\n"
                 "[Service]\n"
                 "ExecStart=" + command + "\n"
                 "\n"
                 "[Install]\n"
                 "WantedBy=graphical-session.target\n",
                 error) ||
      !WriteOurs(AutostartPath(),
                 "[Desktop Entry]\n"
                 "Type=Application\n"
                 "Name=Glimmerkit idle watcher\n"
                 "Comment=Starts " + about + "\n"
                 "Exec=" + command + "\n"
                 "NoDisplay=true\n"
                 "X-GNOME-HiddenUnderSystemd=true\n",
                 error))
    return false;
  *done = "  when idle:     " + about + " (" + UnitPath().string() + ", " + AutostartPath().string() + ")\n";
  if (UserManagerRuns()) {
    // The calls are chained with &&, so a failed reload skips enable and restart, and the message
    // then says the next session starts it.
    bool started = Systemctl("daemon-reload") && Systemctl("enable", kUnit) && Systemctl("restart", kUnit);
    *done += started ? "                 enabled and started in the user manager\n"
                     : "                 the user manager did not start it: it starts with the next session\n";
  } else {
    *done += "                 no user manager runs: the autostart entry starts it with the next session\n";
  }
  return true;
}

bool RemoveIdleStartOf(const std::string& name) {
  std::ifstream in(UnitPath());
  std::string line, chosen;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    // The word after the last --saver is taken, so uninstalling a different saver leaves this
    // watcher in place.
    for (std::string word; words >> word;)
      if (word == "--saver") words >> chosen;
  }
  if (chosen != name || !IsOurs(UnitPath())) return false;
  if (UserManagerRuns()) {
    // The unit is stopped and disabled before its file goes, while the manager still knows it.
    Systemctl("stop", kUnit);
    Systemctl("disable", kUnit);
  }
  std::error_code failure;
  fs::remove(UnitPath(), failure);
  if (IsOurs(AutostartPath())) fs::remove(AutostartPath(), failure);
  // Reloaded after the removal so that the manager drops the deleted unit.
  if (UserManagerRuns()) Systemctl("daemon-reload");
  return true;
}
