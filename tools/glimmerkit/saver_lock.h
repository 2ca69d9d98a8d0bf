// One process at a time on a shared thing: an install or uninstall of a
// saver (the lock file .NAME.lock in the folder of installed savers), or an
// edit of ~/.xscreensaver (a lock file beside it). The lock file is held with
// flock(2) and removed by whoever holds it when done, so nothing stays
// behind; the kernel lets go of it when its holder is killed. Those who
// waited on a file that has since been removed try again on the new one.
#pragma once

#include <filesystem>
#include <string>

class SaverLock {
 public:
  SaverLock() = default;
  SaverLock(const SaverLock&) = delete;
  SaverLock& operator=(const SaverLock&) = delete;
  ~SaverLock() { Release(); }

  // Waits until the saver NAME in `savers` is this process's alone. False,
  // with `error` saying why, when the lock file cannot be made.
  bool Take(const std::filesystem::path& savers, const std::string& name, std::string* error);
  // Waits until the lock file at `path` is this process's alone.
  bool TakeFile(const std::string& path, std::string* error);
  // Removes the lock file and lets go; nothing when not held.
  void Release();

 private:
  std::string path_;
  int fd_ = -1;
};
