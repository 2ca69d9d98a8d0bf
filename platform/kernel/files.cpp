// The Win16-compatible file calls: handles from the layer's table standing
// for host file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>

#include "host_error.h"
#include "platform/handle_table.h"
#include "platform/file_limits.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "win32/kernel.h"

namespace {

platform::HandleTable<int>& OpenFiles() {
  static platform::HandleTable<int> table(platform::HandleKind::kFile);
  return table;
}

int DescriptorOf(HFILE file) {
  int fd = -1;
  OpenFiles().With(platform::HandleValue(file), [&](int found) { fd = found; });
  return fd;
}

// Opens a host file for a Windows-style path. Only a regular file is opened
// (a folder, FIFO or device is ERROR_ACCESS_DENIED), and only one no larger
// than a package, the largest file the engine opens through these calls
// (ERROR_FILE_TOO_LARGE).
HFILE OpenHandle(LPCSTR path, int flags, std::string* opened) {
  std::string host;
  if (!platform::ResolveHostPath(path, &host)) return HFILE_ERROR;
  // A failure here (missing file, not a regular file, over the package size) leaves errno set, and
  // FailWithErrno turns it into the last error.
  int fd = platform::OpenRegularFile(host, flags, platform::kMaxPackageFileBytes);
  if (fd < 0) return platform::FailWithErrno(HFILE_ERROR);
  HFILE file = static_cast<HFILE>(OpenFiles().Add(fd));
  // Add gives 0 when the table takes no more entries; the descriptor is closed so it is not left
  // open with no handle to reach it.
  if (file == 0) {
    close(fd);
    return platform::FailWith(ERROR_TOO_MANY_OPEN_FILES, HFILE_ERROR);
  }
  // The resolved host path in Windows form, so the name carries the letter case found on disk;
  // OpenFile copies it into szPathName.
  if (opened != nullptr) *opened = platform::ToWindowsPath(host);
  SetLastError(ERROR_SUCCESS);
  return file;
}

int AccessFlags(UINT mode) {
  // Only the low two bits choose the access: OF_READ, and the value 3, open read-only.
  switch (mode & 3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
  }
}

// Reads until `count` bytes or the end of the file; -1 on an error.
long long ReadFully(int fd, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t got = read(fd, static_cast<char*>(buffer) + done, count - done);
    // A read cut short by a signal is retried, not reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // End of file: fewer bytes than asked, e.g. 40 when 100 are asked 40 bytes before the end.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<long long>(done);
}

long long ReadHandle(HFILE file, void* buffer, long long count) {
  int fd = DescriptorOf(file);
  if (fd < 0) return platform::FailWith(ERROR_INVALID_HANDLE, -1LL);
  // _hread passes a signed count, so a negative one is refused; a null buffer is accepted only for
  // a count of zero.
  if (count < 0 || (buffer == nullptr && count > 0)) return platform::FailWith(ERROR_INVALID_PARAMETER, -1LL);
  long long got = ReadFully(fd, buffer, static_cast<size_t>(count));
  return got < 0 ? platform::FailWithErrno(-1LL) : got;
}

}  // namespace

HFILE WINAPI _lopen(LPCSTR path, int mode) { return OpenHandle(path, AccessFlags(mode), nullptr); }

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
  int fd = DescriptorOf(file);
  if (fd < 0) return platform::FailWith(ERROR_INVALID_HANDLE, static_cast<LONG>(HFILE_ERROR));
  // An origin outside FILE_BEGIN..FILE_END is mapped to SEEK_SET here, but the next check refuses
  // it before any seek.
  int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
  if (origin < FILE_BEGIN || origin > FILE_END) {
    return platform::FailWith(ERROR_INVALID_PARAMETER, static_cast<LONG>(HFILE_ERROR));
  }
  // The position before the move, so the file can be put back when the new one does not fit a
  // LONG.
  off_t here = lseek(fd, 0, SEEK_CUR);
  off_t moved = lseek(fd, offset, whence);
  // Any lseek failure, such as a position before the start, is reported as ERROR_NEGATIVE_SEEK
  // whatever errno says.
  if (moved < 0) return platform::FailWith(ERROR_NEGATIVE_SEEK, static_cast<LONG>(HFILE_ERROR));
  if (moved > std::numeric_limits<LONG>::max()) {
    // The position does not fit the result: stay where the file was.
    lseek(fd, here, SEEK_SET);
    return platform::FailWith(ERROR_INVALID_PARAMETER, static_cast<LONG>(HFILE_ERROR));
  }
  return static_cast<LONG>(moved);
}

UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count) {
  // A UINT count always fits a long long, so the only negative result is a failure, returned as
  // HFILE_ERROR.
  long long got = ReadHandle(file, buffer, count);
  return got < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(got);
}

LONG WINAPI _hread(HFILE file, LPVOID buffer, LONG count) {
  return static_cast<LONG>(ReadHandle(file, buffer, count));
}

HFILE WINAPI _lclose(HFILE file) {
  // Remove gives the descriptor only once: a second _lclose of the same handle finds nothing and
  // fails.
  std::shared_ptr<int> fd = OpenFiles().Remove(platform::HandleValue(file));
  if (fd == nullptr) return platform::FailWith(ERROR_INVALID_HANDLE, HFILE_ERROR);
  close(*fd);
  return 0;
}

HFILE WINAPI OpenFile(LPCSTR path, LPOFSTRUCT info, UINT style) {
  std::string opened;
  HFILE file = HFILE_ERROR;
  // OF_DELETE is checked first and wins over OF_CREATE; success gives 1, and no handle is kept.
  if (style & OF_DELETE) {
    file = DeleteFileA(path) ? 1 : HFILE_ERROR;
  } else if (style & OF_CREATE) {
    // OF_CREATE empties a file that already exists.
    file = OpenHandle(path, AccessFlags(style) | O_CREAT | O_TRUNC, &opened);
  } else {
    file = OpenHandle(path, AccessFlags(style), &opened);
  }
  // OF_EXIST only tests that the file opens: the handle is closed at once and 1 stands for
  // success.
  if (file != HFILE_ERROR && (style & OF_EXIST)) {
    _lclose(file);
    file = 1;
  }
  if (info != nullptr) {
    std::memset(info, 0, sizeof *info);
    info->cBytes = sizeof *info;
    info->fFixedDisk = 1;
    if (file == HFILE_ERROR) {
      // The last error of the failing step, cut to a WORD.
      info->nErrCode = static_cast<WORD>(GetLastError());
    } else {
      // A delete leaves opened empty, so the path as given is reported.
      if (opened.empty() && path != nullptr) opened = path;
      // The memset above leaves the last byte zero, so the copy stays terminated even when cut.
      std::strncpy(info->szPathName, opened.c_str(), OFS_MAXPATHNAME - 1);
    }
  }
  return file;
}

BOOL WINAPI DeleteFileA(LPCSTR path) {
  std::string host;
  if (!platform::ResolveHostPath(path, &host)) return FALSE;
  struct stat info;
  // lstat, so a symbolic link is judged and removed as itself, not as its target.
  if (lstat(host.c_str(), &info) != 0) return platform::FailWithErrno(FALSE);
  if (S_ISDIR(info.st_mode)) return platform::FailWith(ERROR_ACCESS_DENIED, FALSE);
  if (unlink(host.c_str()) != 0) return platform::FailWithErrno(FALSE);
  return TRUE;
}
