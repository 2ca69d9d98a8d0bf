// fopen_s over the layer's path mapping: the engine names files
// Windows-style, and the stream opens the host file they resolve to. Only a
// regular file no larger than a package is opened (the engine reads
// packages and its temporary pictures this way): a folder is EISDIR, a FIFO
// or device EACCES, a larger file EFBIG.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_limits.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "win32/crt.h"

namespace {

// The open(2) flags and fdopen mode for an fopen mode ("rb", "w+", "wx",
// ...); false for a mode that is none.
bool FlagsForMode(const char* mode, int* flags, std::string* streamMode) {
  bool update = std::strchr(mode, '+') != nullptr;
  int access = update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  switch (mode[0]) {
    case 'r': *flags = access; break;
    case 'w': *flags = access | O_CREAT | O_TRUNC; break;
    case 'a': *flags = access | O_CREAT | O_APPEND; break;
    default: return false;
  }
  if (std::strchr(mode, 'x') != nullptr) *flags |= O_EXCL;
  *streamMode = std::string(1, mode[0]) + (update ? "+" : "");
  return true;
}

}  // namespace

errno_t fopen_s(FILE** stream, const char* windowsPath, const char* mode) {
  if (stream == nullptr) return EINVAL;
  *stream = nullptr;
  std::string host;
  int flags = 0;
  std::string streamMode;
  if (mode == nullptr || windowsPath == nullptr || !FlagsForMode(mode, &flags, &streamMode) ||
      !platform::ResolveHostPath(windowsPath, &host)) {
    return EINVAL;
  }
  int fd = platform::OpenRegularFile(host, flags, platform::kMaxPackageFileBytes);
  if (fd < 0) return errno != 0 ? errno : EINVAL;
  FILE* opened = fdopen(fd, streamMode.c_str());
  if (opened == nullptr) {
    int error = errno != 0 ? errno : ENOMEM;
    close(fd);
    return error;
  }
  *stream = opened;
  return 0;
}
