#include "tools/glimmerkit/saver_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool SaverLock::Take(const std::filesystem::path& savers, const std::string& name, std::string* error) {
  return TakeFile((savers / ("." + name + ".lock")).string(), error);
}

bool SaverLock::TakeFile(const std::string& path, std::string* error) {
  Release();
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return *error = "cannot make the lock " + path + ": " + strerror(errno), false;
    int locked;
    do locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      *error = "cannot lock " + path + ": " + strerror(errno);
      close(fd);
      return false;
    }
    // Still the file at that name: the one the last holder did not remove.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      path_ = path;
      fd_ = fd;
      return true;
    }
    close(fd);
  }
}

void SaverLock::Release() {
  if (fd_ < 0) return;
  unlink(path_.c_str());  // while held, so that no one takes the lock on a file about to go
  close(fd_);
  fd_ = -1;
}
