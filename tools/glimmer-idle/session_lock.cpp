/*
 * Keeps one watcher per session with an flock on a lock file in the runtime folder. Acquire takes
 * the lock exclusively and without blocking, the descriptor stays open while the watcher runs, and
 * Release or the destructor closes it. ReadRunning, called from another process, probes that lock
 * with a shared request and then reads the status file, which WriteStatus replaces whole.
 */
#include "tools/glimmer-idle/session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// $XDG_RUNTIME_DIR, else a folder of this user's own in /tmp (0700, owned
// by the user, not a link: another user could otherwise plant the lock).
std::string RuntimeFolder(std::string* error) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  // Only an absolute path is accepted; anything else falls back to the folder in /tmp.
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  std::string folder = "/tmp/glimmer-idle-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make " + folder + ": " + strerror(errno);
    return "";
  }
  // lstat is used rather than stat, so a link standing in place of the folder is refused.
  struct stat info{};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    *error = folder + " is not a private folder of this user";
    return "";
  }
  return folder;
}

std::string PathFor(const std::string& session, const char* suffix, std::string* error) {
  std::string folder = RuntimeFolder(error);
  return folder.empty() ? "" : folder + "/glimmer-idle-" + session + suffix;
}

}  // namespace

std::string SessionKey() {
  const char* display = getenv("DISPLAY");
  if (display == nullptr || *display == '\0') display = getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0') return "";
  std::string key;
  // Characters outside A-Z, a-z, 0-9, '.', '-' and '_' become '_': ":0" gives "_0", while
  // "wayland-1" stays as it is.
  for (const char* c = display; *c != '\0'; ++c) {
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' ||
                 *c == '-' || *c == '_';
    key += plain ? *c : '_';
  }
  return key;
}

SessionLock::~SessionLock() { Release(); }

void SessionLock::Release() {
  if (fd_ < 0) return;
  // The lock file itself stays on disk; closing the descriptor is what frees the flock.
  unlink(statusPath_.c_str());
  close(fd_);
  fd_ = -1;
}

SessionLock::Result SessionLock::Acquire(const std::string& session, std::string* error) {
  std::string path = PathFor(session, ".lock", error);
  if (path.empty()) return Result::kFailed;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return Result::kFailed;
  }
  // LOCK_NB makes a lock that is already held fail at once with EWOULDBLOCK instead of waiting,
  // and that case is reported as kTaken.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    if (errno == EWOULDBLOCK) return Result::kTaken;
    *error = "cannot lock " + path + ": " + strerror(errno);
    return Result::kFailed;
  }
  fd_ = fd;
  statusPath_ = PathFor(session, ".status", error);
  return Result::kHeld;
}

void SessionLock::WriteStatus(const std::string& text) {
  if (fd_ < 0) return;
  std::string temporary = statusPath_ + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << text;
    if (!out) return;
  }
  // rename swaps the file in one step, so a reader sees either the whole old text or the whole new
  // text.
  rename(temporary.c_str(), statusPath_.c_str());
}

bool SessionLock::ReadRunning(const std::string& session, std::string* status) {
  std::string error;
  std::string path = PathFor(session, ".lock", &error);
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The shared lock is refused only while someone holds it exclusively. If it is granted, no
  // watcher is running, and closing fd gives the lock back.
  bool running = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  if (!running) return false;
  std::ifstream in(PathFor(session, ".status", &error));
  std::ostringstream text;
  text << in.rdbuf();
  *status = text.str();
  return true;
}
