#include "tools/glimmerkit/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

bool ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode, std::string* error,
                 bool exactMode) {
  std::error_code failure;
  if (std::filesystem::is_directory(path, failure)) return *error = path + ": is a directory", false;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::string folder = parent.empty() ? std::string(".") : parent.string();
  // Named for the file it replaces, so that whoever writes that file next
  // knows what a writer cut off left behind.
  std::string temporary = folder + "/." + std::filesystem::path(path).filename().string() + ".write-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return *error = "cannot write in " + folder + ": " + strerror(errno), false;
  mode_t mask = umask(0);  // the new file gets the mode a plain create would give it
  umask(mask);
  bool written = fchmod(fd, exactMode ? mode : mode & ~mask) == 0;
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else done += size_t(n);
  }
  int saved = errno;
  if (written && fsync(fd) != 0) written = false, saved = errno;
  if (close(fd) != 0 && written) written = false, saved = errno;
  if (written && rename(temporary.c_str(), path.c_str()) != 0) written = false, saved = errno;
  if (!written) {
    unlink(temporary.c_str());
    *error = "cannot write " + path + ": " + strerror(saved);
  }
  return written;
}
