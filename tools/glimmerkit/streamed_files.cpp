/*
 * Copies, size-checks and compares regular files through fixed buffers, so memory use does not
 * grow with the file. Each entry point opens its files through OpenRegular, which checks the type
 * of the file actually opened before anything else happens. ReadFull and WriteFull retry after
 * short transfers and EINTR. CopyFileBounded uses them to hold the limit on the bytes it really
 * reads, and SameFileBytes uses them to compare equal-sized chunks.
 */
#include "tools/glimmerkit/streamed_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// 1 << 20 is 1,048,576 bytes; CopyFileBounded allocates one such buffer and SameFileBytes two, so
// a copy or comparison holds at most 2 MiB however large the files are.
constexpr size_t kBuffer = 1 << 20;

// Opens a regular file for reading, without blocking on a FIFO; -1 with
// `error` saying why when it cannot or is something else.
int OpenRegular(const std::filesystem::path& path, struct stat* info, std::string* error) {
  // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, and regular
  // files ignore it for reads; O_NOCTTY keeps a terminal from becoming the controlling terminal.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // fstat on the descriptor rather than stat on the path, so the type and size checked belong to
  // the very file that is then read.
  if (fd < 0 || fstat(fd, info) != 0) {
    *error = "cannot open " + path.string() + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  if (S_ISREG(info->st_mode)) return fd;
  close(fd);
  *error = path.string() + " is not a regular file";
  return -1;
}

// Reads up to `count` bytes, fewer only at the end of the file; -1 on failure.
ssize_t ReadFull(int fd, uint8_t* into, size_t count) {
  size_t done = 0;
  while (done < count) {
    // A short read is not the end: a 1 MiB request answered with 600000 and then 448576 bytes
    // still fills the buffer; only a read of 0 stops early.
    ssize_t got = read(fd, into + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return ssize_t(done);
}

bool WriteFull(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes also ends with false rather than looping.
    if (put <= 0) return false;
    bytes += put;
    count -= size_t(put);
  }
  return true;
}

std::string TooLarge(const std::filesystem::path& path, uint64_t size, uint64_t largest, const char* kind) {
  return path.string() + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(largest) + " " +
         kind + " may have";
}

}  // namespace

bool CheckFileBounded(const std::filesystem::path& path, uint64_t largest, const char* kind, std::string* error) {
  struct stat info {};
  int fd = OpenRegular(path, &info, error);
  if (fd < 0) return false;
  close(fd);
  // The size comes from fstat; a file of exactly `largest` bytes passes.
  if (uint64_t(info.st_size) > largest) return *error = TooLarge(path, uint64_t(info.st_size), largest, kind), false;
  return true;
}

bool CopyFileBounded(const std::filesystem::path& from, const std::filesystem::path& to, uint64_t largest,
                     const char* kind, std::string* error) {
  struct stat info {};
  int in = OpenRegular(from, &info, error);
  if (in < 0) return false;
  if (uint64_t(info.st_size) > largest) {
    close(in);
    return *error = TooLarge(from, uint64_t(info.st_size), largest, kind), false;
  }
  // O_EXCL fails when anything already exists at `to`, so no existing file is overwritten and the
  // unlink below only removes a file this call created.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    *error = "cannot create " + to.string() + ": " + strerror(errno);
    close(in);
    return false;
  }
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBuffer]);
  uint64_t copied = 0;
  bool ok = true;
  for (;;) {
    ssize_t got = ReadFull(in, buffer.get(), kBuffer);
    if (got < 0) {
      ok = false;
      *error = "cannot read " + from.string() + ": " + strerror(errno);
      break;
    }
    if (got == 0) break;
    // Counted before writing, so no more than `largest` bytes reach `to`: with a limit of 1.5 MiB,
    // a file yielding 2 MiB has its first 1 MiB written and fails on the second chunk.
    copied += uint64_t(got);
    // A file whose size lies (one of /proc) is stopped at the limit.
    if (copied > largest) {
      ok = false;
      *error = TooLarge(from, copied, largest, kind);
      break;
    }
    if (!WriteFull(out, buffer.get(), size_t(got))) {
      ok = false;
      *error = "cannot write " + to.string() + ": " + strerror(errno);
      break;
    }
  }
  close(in);
  // Close errors on `to` count only when nothing failed earlier, so the first failure keeps its
  // message.
  if (close(out) != 0 && ok) {
    ok = false;
    *error = "cannot write " + to.string() + ": " + strerror(errno);
  }
  if (!ok) unlink(to.c_str());
  return ok;
}

bool SameFileBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat infoA {}, infoB {};
  std::string ignored;
  int first = OpenRegular(a, &infoA, &ignored);
  int second = first < 0 ? -1 : OpenRegular(b, &infoB, &ignored);
  // Files of different sizes are never read.
  bool same = first >= 0 && second >= 0 && infoA.st_size == infoB.st_size;
  std::unique_ptr<uint8_t[]> buffers(same ? new uint8_t[2 * kBuffer] : nullptr);
  while (same) {
    ssize_t gotA = ReadFull(first, buffers.get(), kBuffer);
    ssize_t gotB = ReadFull(second, buffers.get() + kBuffer, kBuffer);
    same = gotA >= 0 && gotA == gotB && memcmp(buffers.get(), buffers.get() + kBuffer, size_t(gotA)) == 0;
    // Both files at their end (gotA 0) stop the loop with `same` still true, so two empty files
    // compare equal; a read failure stops it with `same` false.
    if (gotA <= 0) break;
  }
  if (first >= 0) close(first);
  if (second >= 0) close(second);
  return same;
}
