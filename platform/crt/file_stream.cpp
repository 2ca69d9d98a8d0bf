// fopen_s over the layer's path mapping: the engine names files
// Windows-style, and the stream opens the host file they resolve to.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"
#include "win32/crt.h"

errno_t fopen_s(FILE** stream, const char* windowsPath, const char* mode) {
  if (stream == nullptr) return EINVAL;
  *stream = nullptr;
  std::string host;
  if (mode == nullptr || windowsPath == nullptr || !platform::ResolveHostPath(windowsPath, &host)) return EINVAL;
  std::string hostMode = std::string(mode) + "e";  // close on exec
  FILE* opened = fopen(host.c_str(), hostMode.c_str());
  if (opened == nullptr) return errno != 0 ? errno : EINVAL;
  struct stat info;
  if (fstat(fileno(opened), &info) != 0 || S_ISDIR(info.st_mode)) {
    fclose(opened);
    return EISDIR;
  }
  *stream = opened;
  return 0;
}
