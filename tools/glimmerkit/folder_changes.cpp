/*
 * Watches a photo folder tree through one inotify descriptor holding one watch per folder, with
 * folders_ mapping each watch to its path. Watch adds the top folder and walks the folders already
 * there. WaitForChanges polls the descriptor and lets ReadEvents drain it; ReadEvents adds watches
 * for folders made or moved in and drops those the kernel ends. WaitForChanges uses fd_, so Watch
 * must have succeeded first.
 */
#include "tools/glimmerkit/folder_changes.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// IN_ONLYDIR makes a watch on a non-folder fail, and the _SELF events report the watched folder
// itself going.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool Hidden(const char* name) { return name[0] == '.'; }

}  // namespace

FolderChanges::~FolderChanges() {
  if (fd_ >= 0) close(fd_);
}

bool FolderChanges::Watch(const fs::path& folder, std::string* error) {
  // The descriptor is non-blocking, so the read loop in ReadEvents ends once the queue is drained
  // instead of waiting.
  fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd_ < 0) return *error = std::string("cannot watch folders: ") + strerror(errno), false;
  rootWatch_ = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
  if (rootWatch_ < 0) return *error = "cannot watch " + folder.string() + ": " + strerror(errno), false;
  folders_[rootWatch_] = folder;
  std::error_code failure;
  // Linked folders are skipped, so a link back up the tree cannot make the walk endless.
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
    if (!Hidden(it->path().filename().c_str()) && it->is_directory(failure) && !it->is_symlink(failure))
      AddFolder(it->path());
  return true;
}

// Below the top, a folder that cannot be watched is passed over: pack may
// not read it either, and the rest is still watched.
void FolderChanges::AddFolder(const fs::path& folder) {
  int watch = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
  if (watch < 0) return;
  folders_[watch] = folder;
  std::error_code failure;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
    if (!Hidden(it->path().filename().c_str()) && it->is_directory(failure) && !it->is_symlink(failure))
      AddFolder(it->path());
}

bool FolderChanges::ReadEvents(bool* changed) {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) return true;
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Each event is the fixed header followed by len bytes of name.
      at += sizeof(inotify_event) + event->len;
      if (event->wd == rootWatch_ && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) return false;
      if (event->mask & IN_IGNORED) {
        folders_.erase(event->wd);
        continue;
      }
      // After an overflow, events were lost, so it counts as a change.
      if (event->mask & IN_Q_OVERFLOW) {
        *changed = true;
        continue;
      }
      if (event->len == 0 || Hidden(event->name)) continue;
      *changed = true;
      auto folder = folders_.find(event->wd);
      if (folder != folders_.end() && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
        AddFolder(folder->second / event->name);
    }
  }
}

FolderChanges::Change FolderChanges::WaitForChanges(std::chrono::milliseconds quiet, std::chrono::milliseconds longest) {
  using Clock = std::chrono::steady_clock;
  bool changed = false;
  Clock::time_point first;
  for (;;) {
    int timeout = -1;  // nothing has changed yet: wait as long as it takes
    if (changed) {
      // Waits at most quiet, cut to what remains of longest: quiet 2000 ms, longest 10000 ms and a
      // first change 9500 ms ago give 500 ms.
      auto left = std::min(quiet, std::chrono::duration_cast<std::chrono::milliseconds>(first + longest - Clock::now()));
      if (left.count() <= 0) return Change::kSettled;
      timeout = int(left.count());
    }
    pollfd waiting = {fd_, POLLIN, 0};
    int ready = poll(&waiting, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Change::kFailed;
    if (ready == 0) return Change::kSettled;
    bool before = changed;
    if (!ReadEvents(&changed)) return Change::kFolderGone;
    // Only the first change sets the time that longest is counted from.
    if (changed && !before) first = Clock::now();
  }
}
