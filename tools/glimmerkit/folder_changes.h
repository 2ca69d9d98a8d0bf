// Waiting for a folder of photos, and the folders below it, to change:
// inotify, so that nothing runs while nothing changes. Hidden files and
// folders (a name starting with '.'), which pack leaves out, are not
// watched. A folder made or moved in is watched from then on.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

class FolderChanges {
 public:
  FolderChanges() = default;
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;
  ~FolderChanges();

  // Watches `folder` and every folder below it. False with `error`.
  bool Watch(const std::filesystem::path& folder, std::string* error);

  enum class Change { kSettled, kFolderGone, kFailed };
  // Blocks until something in the folders changes, then until nothing has
  // changed for `quiet` or `longest` has passed since the first change, so
  // that a copy of many photos ends in one change. kFolderGone when the
  // watched folder itself was removed or moved away.
  Change WaitForChanges(std::chrono::milliseconds quiet, std::chrono::milliseconds longest);

 private:
  void AddFolder(const std::filesystem::path& folder);
  // Reads the events waiting; false when the watched folder went.
  bool ReadEvents(bool* changed);

  int fd_ = -1;
  int rootWatch_ = -1;
  std::map<int, std::filesystem::path> folders_;  // watch -> folder
};
