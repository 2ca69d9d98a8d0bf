#include "temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/config.h"
#include "platform/temp_folder_cleanup.h"

namespace platform {
namespace {

std::mutex folderLock;
std::string freshFolder;  // the replacement, once the usual one was refused

// Every replacement made, kept where RemoveTempFolderReplacements can read
// them without a lock or an allocation (it runs in the fault handler too).
// A process that had to replace its folder this often is being tampered
// with: it gets no further one.
constexpr int kMostReplacements = 8;
constexpr size_t kReplacementPathBytes = 64;
char madeFolders[kMostReplacements][kReplacementPathBytes];
std::atomic<int> madeCount{0};
std::atomic<pid_t> madeBy{0};  // a forked child leaves its parent's folders alone

// Unlinks what the process left in `folder` (the picture of a loading cut
// short), without allocating: getdents64 straight into a buffer, where
// opendir would allocate.
void EmptyFolder(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buffer[4096];
  ssize_t got;
  while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < got;) {
      auto* entry = reinterpret_cast<dirent64*>(buffer + at);
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        unlinkat(fd, entry->d_name, 0);
      }
      at += entry->d_reclen;
    }
  }
  close(fd);
}

// Not followed if it is a link; ours alone.
bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::string UsualFolder() {
  std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
  struct stat info;
  if (!runtime.empty() && runtime[0] == '/' && stat(runtime.c_str(), &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == geteuid()) {
    return runtime + "/glimmerkit";
  }
  return "/tmp/glimmerkit-" + std::to_string(geteuid());
}

bool MakeFreshFolder(std::string* path) {
  if (madeBy != getpid()) {  // a forked child's folders are its own, not its parent's
    madeCount = 0;
    madeBy = getpid();
  }
  static std::once_flag hooked;
  std::call_once(hooked, [] { std::atexit(RemoveTempFolderReplacements); });
  int slot = madeCount.load();
  if (slot >= kMostReplacements) return false;
  std::string pattern = "/tmp/glimmerkit-" + std::to_string(geteuid()) + "-XXXXXX";
  if (pattern.size() >= kReplacementPathBytes || mkdtemp(pattern.data()) == nullptr) return false;
  std::memcpy(madeFolders[slot], pattern.c_str(), pattern.size() + 1);
  madeCount = slot + 1;
  *path = pattern;
  return true;
}

}  // namespace

void RemoveTempFolderReplacements() {
  if (getpid() != madeBy) return;
  int count = madeCount.exchange(0);
  for (int i = 0; i < count; ++i) {
    EmptyFolder(madeFolders[i]);
    rmdir(madeFolders[i]);
  }
}

bool PrivateTempFolder(std::string* hostPath) {
  std::lock_guard<std::mutex> hold(folderLock);
  if (freshFolder.empty()) {
    std::string usual = UsualFolder();
    // mkdir does not follow a link planted under this name: it fails with
    // EEXIST, and the check below refuses the link.
    if (mkdir(usual.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (IsPrivateFolder(usual)) {
      *hostPath = usual;
      return true;
    }
    std::fprintf(stderr, "%s: refusing temporary folder %s (not a private folder of this user)\n",
                 program_invocation_short_name, usual.c_str());
    if (!MakeFreshFolder(&freshFolder)) return false;
  }
  if (!IsPrivateFolder(freshFolder)) {
    // Even the replacement was tampered with (or removed): make another.
    if (!MakeFreshFolder(&freshFolder)) return false;
  }
  *hostPath = freshFolder;
  return true;
}

}  // namespace platform
