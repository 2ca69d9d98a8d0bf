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

// Every replacement made, kept where RemoveTemporaryLeftovers can read
// them without a lock or an allocation (it runs in the fault handler too).
// A process that had to replace its folder this often is being tampered
// with: it gets no further one.
constexpr int kMostReplacements = 8;
constexpr size_t kReplacementPathBytes = 64;
char madeFolders[kMostReplacements][kReplacementPathBytes];
std::atomic<int> madeCount{0};
std::atomic<pid_t> madeBy{0};  // a forked child leaves its parent's folders alone

// The files GetTempFileNameA made in the private folder (the pictures'
// temporary BMP files), kept the same way: a process that ends before it
// deleted them (its loading cut short by a signal's forced end) removes
// them as it goes. Each is known by its device and inode too, so a name
// that another saver of the same user has taken since is left alone. A
// slot is taken for writing by one thread, then held; the cleanup claims a
// held slot before it reads it.
constexpr int kMostTempFiles = 32;
constexpr size_t kTempFilePathBytes = 512;
enum SlotState { kFree, kWriting, kHeld, kClaimed };
struct MadeFile {
  std::atomic<int> state{kFree};
  pid_t by = 0;
  dev_t device = 0;
  ino_t inode = 0;
  char path[kTempFilePathBytes] = {};
};
MadeFile madeFiles[kMostTempFiles];

// Whether the slot's file is still the one this process made.
bool StillOurs(const MadeFile& file) {
  struct stat info;
  return file.by == getpid() && lstat(file.path, &info) == 0 && info.st_dev == file.device &&
         info.st_ino == file.inode;
}

// Unlinks the files this process made and has not deleted; no lock, no
// allocation.
void RemoveTempFilesMade() {
  for (MadeFile& file : madeFiles) {
    int held = kHeld;
    if (!file.state.compare_exchange_strong(held, kClaimed)) continue;
    if (StillOurs(file)) unlink(file.path);
    file.state.store(kFree);
  }
}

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
  std::call_once(hooked, [] { std::atexit(RemoveTemporaryLeftovers); });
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

void RemoveTemporaryLeftovers() {
  RemoveTempFilesMade();
  if (getpid() != madeBy) return;
  int count = madeCount.exchange(0);
  for (int i = 0; i < count; ++i) {
    EmptyFolder(madeFolders[i]);
    rmdir(madeFolders[i]);
  }
}

void NoteTempFileMade(const std::string& hostPath) {
  std::string folder;
  if (!PrivateTempFolder(&folder) || hostPath.compare(0, folder.size() + 1, folder + "/") != 0) return;
  if (hostPath.size() >= kTempFilePathBytes) return;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) != 0) return;
  static std::once_flag hooked;
  std::call_once(hooked, [] { std::atexit(RemoveTemporaryLeftovers); });
  for (MadeFile& file : madeFiles) {
    // A free slot, or one whose file has been deleted (or is another's now).
    int state = kFree;
    if (!file.state.compare_exchange_strong(state, kWriting)) {
      if (state != kHeld || StillOurs(file)) continue;
      if (!file.state.compare_exchange_strong(state, kWriting)) continue;
    }
    file.by = getpid();
    file.device = info.st_dev;
    file.inode = info.st_ino;
    std::memcpy(file.path, hostPath.c_str(), hostPath.size() + 1);
    file.state.store(kHeld);
    return;
  }
  // Every slot holds a file still there: a process that keeps this many
  // temporary files leaves the ones past them behind if it is cut short.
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
