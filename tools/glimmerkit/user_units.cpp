/*
 * Locates the user's systemd unit files, checks for a running user manager, and runs systemctl
 * --user as a child process. Marked files carry their marker as the first line, and
 * WriteMarkedFile writes a temporary file beside the target and renames it over, so readers see
 * either the whole old file or the whole new one.
 */
#include "tools/glimmerkit/user_units.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

fs::path UserConfigFolder() {
  const char* config = getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME is used; a relative value falls back to $HOME/.config.
  if (config != nullptr && config[0] == '/') return config;
  const char* home = getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config";
}

fs::path UserUnitPath(const std::string& unit) { return UserConfigFolder() / "systemd/user" / unit; }

bool UserManagerRuns() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::error_code failure;
  return runtime != nullptr && runtime[0] == '/' && fs::exists(fs::path(runtime) / "systemd/private", failure);
}

bool Systemctl(const char* verb, const char* unit) {
  pid_t pid = fork();
  if (pid == 0) {
    if (unit != nullptr) {
      execlp("systemctl", "systemctl", "--user", "--quiet", verb, unit, static_cast<char*>(nullptr));
    } else {
      execlp("systemctl", "systemctl", "--user", "--quiet", verb, static_cast<char*>(nullptr));
    }
    // Reached only when exec fails: _exit skips the parent's atexit handlers and stdio buffers,
    // and 127 makes the parent report failure.
    _exit(127);
  }
  int status = 0;
  // A failed fork (pid -1) also gives false.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsMarkedFile(const fs::path& path, const std::string& marker) {
  std::ifstream in(path);
  std::string first;
  return std::getline(in, first) && first == marker;
}

bool WriteMarkedFile(const fs::path& path, const std::string& marker, const std::string& text, std::string* error) {
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  // Same folder as the target, so the rename stays on one filesystem and replaces the file in one
  // step.
  fs::path temporary = path.string() + ".glimmerkit-new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << marker << "\n" << text;
    if (!out.flush()) return *error = "cannot write " + temporary.string(), false;
  }
  fs::rename(temporary, path, failure);
  if (failure) return *error = "cannot write " + path.string() + ": " + failure.message(), false;
  return true;
}
