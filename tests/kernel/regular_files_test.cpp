// What the file calls make of names that are no file to read: each is
// refused at the open, before a byte is read, and never waits. Every call
// runs in a bounded child process, so a call that would hang or read
// without end fails the case instead of the test run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_limits.h"
#include "tests/support/hostile_files.h"
#include "tests/support/scratch_folder.h"
#include "win32.h"

namespace {

using test_support::HostileKind;
using test_support::MakeHostileFile;
using test_support::RunBounded;

constexpr long kOpened = 0;

// What _lopen gives: kOpened with the content ("package", first in every
// file that opens) read back, else its error.
long OpenWithLopen(const std::string& windowsPath) {
  HFILE file = _lopen(windowsPath.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return static_cast<long>(GetLastError());
  char buffer[7] = {};
  UINT got = _lread(file, buffer, sizeof buffer);
  _lclose(file);
  return got == sizeof buffer && std::string(buffer, got) == "package" ? kOpened : -1;
}

// What OpenFile's report says: kOpened, else the error it records.
long OpenWithOpenFile(const std::string& windowsPath) {
  OFSTRUCT info;
  HFILE file = OpenFile(windowsPath.c_str(), &info, OF_READ);
  if (file == HFILE_ERROR) return info.nErrCode;
  _lclose(file);
  return kOpened;
}

// What fopen_s gives: kOpened with the content read back, else its errno.
long OpenWithStream(const std::string& windowsPath) {
  FILE* stream = nullptr;
  errno_t error = fopen_s(&stream, windowsPath.c_str(), "rb");
  if (error != 0) return error;
  char buffer[7] = {};
  size_t got = std::fread(buffer, 1, sizeof buffer, stream);
  std::fclose(stream);
  return std::string(buffer, got) == "package" ? kOpened : -1;
}

TEST(RegularFiles, OnlyARegularFileWithinThePackageLimitOpens) {
  const struct {
    const char* what;
    HostileKind kind;
    uint64_t bytes;
    long lopen, stream;  // the error each gives, kOpened when it opens
  } cases[] = {
      {"a FIFO", HostileKind::kFifo, 0, ERROR_ACCESS_DENIED, EACCES},
      {"a link to /dev/zero", HostileKind::kLinkToZero, 0, ERROR_ACCESS_DENIED, EACCES},
      {"a folder", HostileKind::kFolder, 0, ERROR_ACCESS_DENIED, EISDIR},
      {"a sparse file beyond the limit", HostileKind::kSparse, platform::kMaxPackageFileBytes + 1, ERROR_FILE_TOO_LARGE,
       EFBIG},
      {"a sparse file of the limit", HostileKind::kSparse, platform::kMaxPackageFileBytes, kOpened, kOpened},
      {"a regular file", HostileKind::kRegular, 0, kOpened, kOpened},
  };
  ScratchFolder scratch;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = "case" + std::to_string(n++) + ".DAT";
    ASSERT_TRUE(MakeHostileFile(scratch.Host(name), c.kind, c.bytes, "package"));
    std::string path = scratch.Windows(name);
    EXPECT_EQ(RunBounded([&] { return OpenWithLopen(path); }), c.lopen);
    EXPECT_EQ(RunBounded([&] { return OpenWithOpenFile(path); }), c.lopen);
    EXPECT_EQ(RunBounded([&] { return OpenWithStream(path); }), c.stream);
  }
  // A missing file is still just missing.
  std::string missing = scratch.Windows("missing.DAT");
  EXPECT_EQ(RunBounded([&] { return OpenWithLopen(missing); }), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RunBounded([&] { return OpenWithStream(missing); }), ENOENT);
}

// Writing the temporary picture: a FIFO or device planted under its name is
// refused, not written into.
TEST(RegularFiles, AStreamForWritingTakesOnlyARegularFile) {
  const struct {
    const char* what;
    HostileKind kind;
    long error;
  } cases[] = {
      {"a FIFO", HostileKind::kFifo, ENXIO},  // no reader: the open refuses at once
      {"a link to /dev/zero", HostileKind::kLinkToZero, EACCES},
      {"a folder", HostileKind::kFolder, EISDIR},
      {"a regular file", HostileKind::kRegular, kOpened},
  };
  ScratchFolder scratch;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = "SSS" + std::to_string(n++) + ".TMP";
    ASSERT_TRUE(MakeHostileFile(scratch.Host(name), c.kind, 0, "old"));
    std::string path = scratch.Windows(name);
    EXPECT_EQ(RunBounded([&] {
                FILE* stream = nullptr;
                errno_t error = fopen_s(&stream, path.c_str(), "wb");
                if (error != 0) return static_cast<long>(error);
                std::fclose(stream);
                return kOpened;
              }),
              c.error);
  }
}

}  // namespace
