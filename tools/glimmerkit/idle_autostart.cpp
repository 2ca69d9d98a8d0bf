#include "tools/glimmerkit/idle_autostart.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnit = "glimmer-idle.service";
// The first line of every file of ours: what is not ours is never replaced
// or removed.
constexpr const char* kOurs = "# Written by glimmerkit install --when-idle; glimmerkit uninstall removes it.";

fs::path ConfigFolder() {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config";
}

fs::path UnitPath() { return ConfigFolder() / "systemd/user" / kUnit; }
fs::path AutostartPath() { return ConfigFolder() / "autostart/glimmer-idle.desktop"; }

bool IsExecutable(const fs::path& path) { return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }

// glimmer-idle beside this program (or built with it), else on PATH.
fs::path FindWatcher() {
  std::error_code failure;
  fs::path self = fs::read_symlink("/proc/self/exe", failure);
  if (!failure && IsExecutable(self.parent_path() / "glimmer-idle")) return self.parent_path() / "glimmer-idle";
#ifdef GLIMMER_IDLE_BUILT_AT
  if (!failure && self == GLIMMERKIT_BUILT_AT && IsExecutable(GLIMMER_IDLE_BUILT_AT)) return GLIMMER_IDLE_BUILT_AT;
#endif
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && folder[0] == '/' && IsExecutable(fs::path(folder) / "glimmer-idle"))
      return fs::path(folder) / "glimmer-idle";
  return fs::path();
}

bool IsOurs(const fs::path& path) {
  std::ifstream in(path);
  std::string first;
  return std::getline(in, first) && first == kOurs;
}

// A user manager of this session answers on its private socket.
bool UserManagerRuns() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::error_code failure;
  return runtime != nullptr && runtime[0] == '/' && fs::exists(fs::path(runtime) / "systemd/private", failure);
}

bool Systemctl(const char* verb, const char* unit = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    if (unit != nullptr) {
      execlp("systemctl", "systemctl", "--user", "--quiet", verb, unit, static_cast<char*>(nullptr));
    } else {
      execlp("systemctl", "systemctl", "--user", "--quiet", verb, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteOurs(const fs::path& path, const std::string& text, std::string* error) {
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  fs::path temporary = path.string() + ".glimmerkit-new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << kOurs << "\n" << text;
    if (!out.flush()) return *error = "cannot write " + temporary.string(), false;
  }
  fs::rename(temporary, path, failure);
  if (failure) return *error = "cannot write " + path.string() + ": " + failure.message(), false;
  return true;
}

}  // namespace

std::vector<std::string> JoinWhenIdleMinutes(int argc, char** argv) {
  std::vector<std::string> joined;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--") {
      joined.insert(joined.end(), argv + i, argv + argc);
      break;
    }
    // A word with no dot or slash is no package or song: it is the value
    // (and a wrong one is refused as such).
    if (argument == "--when-idle" && i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-' &&
        std::string(argv[i + 1]).find_first_of("./") == std::string::npos)
      argument += std::string("=") + argv[++i];
    joined.push_back(argument);
  }
  return joined;
}

bool ParseIdleMinutes(const std::string& text, int* minutes) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int n = std::stoi(text);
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
    if (fs::exists(fs::symlink_status(path, failure)) && !IsOurs(path))
      return *error = path.string() + " exists and is not glimmerkit's: it is left as it is", false;
  }
  return true;
}

bool SetUpIdleStart(const std::string& name, const fs::path& binFolder, int minutes, std::string* done,
                    std::string* error) {
  if (!CheckIdleStart(binFolder, error)) return false;
  fs::path watcher = FindWatcher();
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
    for (std::string word; words >> word;)
      if (word == "--saver") words >> chosen;
  }
  if (chosen != name || !IsOurs(UnitPath())) return false;
  if (UserManagerRuns()) {
    Systemctl("stop", kUnit);
    Systemctl("disable", kUnit);
  }
  std::error_code failure;
  fs::remove(UnitPath(), failure);
  if (IsOurs(AutostartPath())) fs::remove(AutostartPath(), failure);
  if (UserManagerRuns()) Systemctl("daemon-reload");
  return true;
}
