#include "tools/glimmerkit/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error, uint64_t largest,
                   const char* kind) {
  bytes->clear();
  // Regular files only, opened without blocking: a FIFO or a device (a link
  // to /dev/zero) would never end.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    *error = "cannot open " + path + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = path + " is not a regular file";
    close(fd);
    return false;
  }
  uint64_t stated = static_cast<uint64_t>(info.st_size);
  if (stated > largest) {
    *error = path + ": " + std::to_string(stated) + " bytes, more than the " + std::to_string(largest) + " " + kind +
             " may have";
    close(fd);
    return false;
  }
  // The size the file system states bounds the read: a file that gives more
  // (one of /proc, size 0 and endless, or one growing while read) is
  // refused once a read past that size gives anything, never held whole.
  bytes->resize(stated);
  size_t got = 0;
  int reason = 0;
  uint8_t beyond[4096];  // a file of /proc may refuse reads smaller than its records
  for (;;) {
    bool past = got == stated;
    ssize_t n = past ? read(fd, beyond, sizeof beyond) : read(fd, bytes->data() + got, stated - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reason = errno;
    if (n <= 0) break;
    if (past) {
      close(fd);
      bytes->clear();
      bytes->shrink_to_fit();
      *error = path + ": gives more bytes than the " + std::to_string(stated) +
               " its file system states (a file that grows or never ends); not read";
      return false;
    }
    got += size_t(n);
  }
  close(fd);
  if (reason != 0) {
    bytes->clear();
    *error = "cannot read " + path + ": " + strerror(reason);
    return false;
  }
  bytes->resize(got);
  return true;
}

bool WriteFileBytes(const std::string& path, const uint8_t* bytes, size_t size, std::string* error) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + strerror(errno);
    return false;
  }
  bool written = fwrite(bytes, 1, size, file) == size;
  int reason = written ? 0 : errno;
  if (fclose(file) != 0 && written) written = false, reason = errno;
  // The system's reason (a full disk, a quota) says what to do about it.
  if (!written) *error = "cannot write " + path + ": " + strerror(reason);
  return written;
}
