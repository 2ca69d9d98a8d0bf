#include "registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/config.h"
#include "platform/file_limits.h"
#include "platform/regular_file.h"
#include "win32/kernel.h"

namespace platform {
namespace {

std::string HomeFolder() {
  std::string home = EnvOr("HOME", "");
  if (!home.empty()) return home;
  if (passwd* entry = getpwuid(getuid())) return entry->pw_dir;
  return "/";
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and any missing folder above it, private to the user.
bool MakeFolders(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  std::string parent = FolderOf(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// 1 read, 0 missing, -1 error (a file that is no regular file, or larger
// than any settings file this program writes, is an error: never read,
// never replaced). `mode` gets the file's permissions when it was read.
int ReadWhole(const std::string& path, std::string* text, mode_t* mode = nullptr) {
  int fd = OpenRegularFile(path, O_RDONLY, kMaxSettingsFileBytes);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat info;
  if (mode != nullptr && fstat(fd, &info) == 0) *mode = info.st_mode;
  text->clear();
  char buffer[8192];
  while (true) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The size was checked at the open; a file that grows past it meanwhile
    // is read no further.
    if (got < 0 || text->size() + static_cast<size_t>(got) > kMaxSettingsFileBytes) {
      close(fd);
      return -1;
    }
    if (got == 0) break;
    text->append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return 1;
}

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Renames an unparsable file to a name of its own beside it, so that the
// user can recover it; never over an earlier one.
void MoveAside(const std::string& path) {
  char stamp[32];
  time_t now = time(nullptr);
  tm parts;
  localtime_r(&now, &parts);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  std::string aside = path + ".unreadable-" + stamp;
  struct stat info;
  for (int n = 2; lstat(aside.c_str(), &info) == 0; ++n) {
    aside = path + ".unreadable-" + stamp + "-" + std::to_string(n);
  }
  if (rename(path.c_str(), aside.c_str()) == 0) {
    std::fprintf(stderr, "%s: settings file %s could not be read; kept as %s\n", program_invocation_short_name,
                 path.c_str(), aside.c_str());
  }
}

// Replaces the file whole: the text goes to a file without a name (or, where
// the file system has none such, to "NAME.new"), is synced, gets the name
// "NAME.new" and is renamed over the file; then the folder is synced. A
// writer killed on the way leaves at most "NAME.new", which the next writer
// (holding the lock, so no other writer owns it) removes first.
LONG Replace(const std::string& path, const std::string& text) {
  std::string temporary = path + ".new";
  unlink(temporary.c_str());
  bool named = false;
  // The unnamed file is named through /proc, which a chroot may lack.
  int fd = access("/proc/self/fd", X_OK) == 0 ? open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                                                : -1;
  if (fd < 0) {
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    named = true;
  }
  if (fd < 0) return ERROR_CANTWRITE;
  bool written = WriteWhole(fd, text) && fsync(fd) == 0;
  if (written && !named) {
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    named = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
    written = named;
  }
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    if (named) unlink(temporary.c_str());
    return ERROR_CANTWRITE;
  }
  int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return ERROR_SUCCESS;
}

// The file that is really read and written: a link (dotfile managers make
// the settings file one) is followed to its target, however many links
// deep, even a target that does not exist yet, and the folder is named
// without links, so that every spelling of the path takes one lock and the
// link stays a link.
std::string ResolvedPath(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) break;
    target[length] = '\0';
    path = target[0] == '/' ? std::string(target) : FolderOf(path) + "/" + target;
  }
  char* folder = realpath(FolderOf(path).c_str(), nullptr);
  if (folder == nullptr) return path;
  size_t slash = path.find_last_of('/');
  std::string resolved = std::string(folder) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
  free(folder);
  return resolved;
}

}  // namespace

std::string RegistryFilePath() {
  std::string path = EnvOr("GLIMMER_REGISTRY", "");
  if (!path.empty()) return path;
  std::string config = EnvOr("XDG_CONFIG_HOME", "");
  if (config.empty() || config[0] != '/') config = HomeFolder() + "/.config";
  return config + "/glimmerkit/user.reg";
}

LONG LoadRegistry(RegistryText* registry) {
  std::string text;
  int read = ReadWhole(RegistryFilePath(), &text);
  registry->keys.clear();
  if (read < 0) return ERROR_CANTREAD;
  if (read > 0 && !ParseRegistryText(text, registry)) registry->keys.clear();
  return ERROR_SUCCESS;
}

LONG ChangeRegistry(const RegistryChange& change) {
  std::string path = RegistryFilePath();
  if (!MakeFolders(FolderOf(path))) return ERROR_CANTWRITE;
  path = ResolvedPath(path);
  // Whatever the path ends at must be a settings file or nothing yet: a
  // link to a device is neither locked beside nor written through.
  struct stat target;
  if (lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return ERROR_CANTREAD;
  if (!MakeFolders(FolderOf(path))) return ERROR_CANTWRITE;
  int lock = OpenRegularFile(path + ".lock", O_RDWR | O_CREAT, kMaxSettingsFileBytes);
  if (lock < 0) return ERROR_CANTWRITE;
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lock);
      return ERROR_CANTWRITE;
    }
  }

  LONG result = ERROR_SUCCESS;
  RegistryText registry;
  std::string text;
  mode_t mode = 0600;
  int read = ReadWhole(path, &text, &mode);
  // The user made the file read-only: it stays as it is, even for root,
  // whom the permission alone would not stop.
  bool readOnly = read > 0 && (mode & S_IWUSR) == 0;
  if (read < 0) {
    result = ERROR_CANTREAD;
  } else if (read > 0 && !ParseRegistryText(text, &registry)) {
    registry.keys.clear();
    if (readOnly) {
      result = ERROR_ACCESS_DENIED;
    } else {
      MoveAside(path);
    }
  }
  bool changed = false;
  if (result == ERROR_SUCCESS) result = change(&registry, &changed);
  if (result == ERROR_SUCCESS && changed) {
    result = readOnly ? ERROR_ACCESS_DENIED : Replace(path, FormatRegistryText(registry));
  }

  close(lock);  // releases the lock
  return result;
}

}  // namespace platform
