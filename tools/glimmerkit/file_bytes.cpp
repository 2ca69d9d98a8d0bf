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
  if (static_cast<uint64_t>(info.st_size) > largest) {
    *error = path + ": " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(largest) + " " +
             kind + " may have";
    close(fd);
    return false;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    *error = "cannot open " + path + ": " + strerror(errno);
    close(fd);
    return false;
  }
  bytes->clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  bool failed = ferror(file);
  int reason = errno;  // "Is a directory" for a folder, which opens as a stream
  fclose(file);
  if (failed) *error = "cannot read " + path + ": " + strerror(reason);
  return !failed;
}

bool WriteFileBytes(const std::string& path, const uint8_t* bytes, size_t size, std::string* error) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + strerror(errno);
    return false;
  }
  bool written = fwrite(bytes, 1, size, file) == size;
  if (fclose(file) != 0) written = false;
  if (!written) *error = "cannot write " + path;
  return written;
}
