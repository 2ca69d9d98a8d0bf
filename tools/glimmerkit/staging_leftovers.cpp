/*
 * Finds and removes what an interrupted install left beside an installed saver: hidden entries
 * named ".NAME.KIND-" followed by six characters. Each public function reads the folder's names
 * into a list before touching anything. It then acts on each match through the folder's
 * descriptor, only when the entry is owned by the current user, and never follows a symbolic link.
 * CleanStagingLeftovers deletes staging folders and puts a moved-aside old saver back;
 * RemoveLeftovers deletes files or folders of one kind. Both return how many entries they dealt
 * with, and 0 when the folder cannot be opened.
 */
#include "tools/glimmerkit/staging_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Folders install makes hold files only; anything deeper is not ours.
constexpr int kDeepest = 8;

// Removes the folder `name` in the folder open as `parent`, with all it
// holds, through descriptors and without following any symbolic link.
bool RemoveTree(int parent, const char* name, int depth) {
  // O_NOFOLLOW makes the open fail when `name` is a symbolic link, so a link put in a folder's
  // place is never entered.
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* folder = fdopendir(fd);
  if (folder == nullptr) {
    close(fd);
    return false;
  }
  // The names are gathered before anything is removed, since readdir's results are unspecified for
  // entries removed while it walks.
  std::vector<std::string> entries;
  while (dirent* entry = readdir(folder))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) entries.push_back(entry->d_name);
  bool removed = true;
  for (const std::string& entry : entries) {
    struct stat info;
    if (fstatat(dirfd(folder), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The recursive call and unlinkat come before "&& removed", so one failure does not stop later
    // entries from being removed. A folder deeper than kDeepest is left, and the result becomes
    // false.
    if (S_ISDIR(info.st_mode))
      removed = depth < kDeepest && RemoveTree(dirfd(folder), entry.c_str(), depth + 1) && removed;
    else
      removed = unlinkat(dirfd(folder), entry.c_str(), 0) == 0 && removed;
  }
  closedir(folder);
  // The folder itself goes only when everything in it went; otherwise it stays, partly emptied.
  return removed && unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// True when `entry` is ".NAME." + `kind` + "-" and six characters.
bool IsLeftover(const std::string& entry, const std::string& name, const char* kind) {
  std::string prefix = "." + name + "." + kind + "-";
  // With name "aurora" and kind "install", the prefix ".aurora.install-" has 16 characters, so
  // ".aurora.install-a1B2c3" (22) matches.
  return entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int CleanStagingLeftovers(const std::filesystem::path& savers, const std::string& name) {
  int fd = open(savers.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* folder = fdopendir(fd);
  if (folder == nullptr) {
    close(fd);
    return 0;
  }
  std::vector<std::string> staged, replaced;
  while (dirent* entry = readdir(folder)) {
    if (IsLeftover(entry->d_name, name, "install")) staged.push_back(entry->d_name);
    if (IsLeftover(entry->d_name, name, "replaced")) replaced.push_back(entry->d_name);
  }
  int cleaned = 0;
  // The entry is ours when it is a real folder, not a link, and belongs to the user running this.
  auto ours = [&](const std::string& entry) {
    struct stat info;
    return fstatat(dirfd(folder), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == getuid();
  };
  // A bool adds 1 for each staging folder removed in full.
  for (const std::string& entry : staged) cleaned += ours(entry) && RemoveTree(dirfd(folder), entry.c_str(), 0);
  for (const std::string& entry : replaced) {
    if (!ours(entry)) continue;
    // The install was cut off between moving the old saver aside and putting
    // the new one in place: the old one comes back.
    if (renameat(dirfd(folder), entry.c_str(), dirfd(folder), name.c_str()) == 0 ||
        RemoveTree(dirfd(folder), entry.c_str(), 0))
      ++cleaned;
  }
  closedir(folder);
  return cleaned;
}

int RemoveLeftovers(const std::filesystem::path& folder, const std::string& name, const char* kind) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* entries = fdopendir(fd);
  if (entries == nullptr) {
    close(fd);
    return 0;
  }
  std::vector<std::string> found;
  while (dirent* entry = readdir(entries))
    if (IsLeftover(entry->d_name, name, kind)) found.push_back(entry->d_name);
  int removed = 0;
  for (const std::string& entry : found) {
    struct stat info;
    // Entries that have vanished or belong to another user are skipped. Entries other than folders
    // and regular files, such as links, are left alone.
    if (fstatat(dirfd(entries), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != getuid()) continue;
    if (S_ISDIR(info.st_mode))
      removed += RemoveTree(dirfd(entries), entry.c_str(), 0);
    else if (S_ISREG(info.st_mode))
      removed += unlinkat(dirfd(entries), entry.c_str(), 0) == 0;
  }
  closedir(entries);
  return removed;
}
