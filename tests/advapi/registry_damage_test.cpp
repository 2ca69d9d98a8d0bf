// A settings file that is damaged or hostile: never read when it is no
// regular file of a settings file's size, never replaced when read-only or
// no regular file, and a temporary file left by a killed writer is no
// obstacle. Each call runs in a bounded child process, so a call that would
// hang (a FIFO) or read without end (/dev/zero) fails the case instead.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "advapi/registry_fixture.h"
#include "platform/file_limits.h"
#include "tests/support/hostile_files.h"

namespace {

using test_support::HostileKind;
using test_support::MakeHostileFile;
using test_support::RunBounded;

const std::string kSettings =
    std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\") + kSaverKey + "]\n\"Sound\"=dword:00000000\n";

// What reading "Sound" gives: the value, or the error of the call that failed.
long ReadStatus() {
  HKEY key;
  LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return -status;
  DWORD value = 0, size = 4;
  status = RegQueryValueExA(key, "Sound", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? static_cast<long>(value) : -status;
}

struct Seen {
  mode_t mode = 0;
  off_t size = -1;
  ino_t inode = 0;
};

Seen Look(const std::string& path) {
  Seen seen;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) seen = {info.st_mode, info.st_size, info.st_ino};
  return seen;
}

TEST_F(RegistryFile, DamagedSettingsFilesAreRefusedOrRepairedAsTheyDeserve) {
  const long kWritten = 5;
  const struct {
    const char* what;
    std::function<bool(const std::string& file)> make;
    long read;      // the value read, or minus the error
    long write;     // the result of writing kWritten
    bool replaced;  // the file is new afterwards, holding kWritten
  } cases[] = {
      {"a FIFO", [](const std::string& file) { return MakeHostileFile(file, HostileKind::kFifo); }, -ERROR_CANTREAD,
       ERROR_CANTREAD, false},
      {"a link to /dev/zero", [](const std::string& file) { return MakeHostileFile(file, HostileKind::kLinkToZero); },
       -ERROR_CANTREAD, ERROR_CANTREAD, false},
      {"a folder", [](const std::string& file) { return MakeHostileFile(file, HostileKind::kFolder); }, -ERROR_CANTREAD,
       ERROR_CANTREAD, false},
      {"a sparse file beyond the limit",
       [](const std::string& file) {
         return MakeHostileFile(file, HostileKind::kSparse, platform::kMaxSettingsFileBytes + 1, kSettings);
       },
       -ERROR_CANTREAD, ERROR_CANTREAD, false},
      {"a read-only file",
       [](const std::string& file) {
         return MakeHostileFile(file, HostileKind::kRegular, 0, kSettings) && chmod(file.c_str(), 0400) == 0;
       },
       0, ERROR_ACCESS_DENIED, false},
      {"a stale temporary file of a killed writer",
       [](const std::string& file) {
         return MakeHostileFile(file, HostileKind::kRegular, 0, kSettings) &&
                MakeHostileFile(file + ".new", HostileKind::kRegular, 0, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Hal");
       },
       0, ERROR_SUCCESS, true},
      {"a stale temporary name that is a dangling link",
       [](const std::string& file) {
         return MakeHostileFile(file, HostileKind::kRegular, 0, kSettings) &&
                symlink("nowhere", (file + ".new").c_str()) == 0;
       },
       0, ERROR_SUCCESS, true},
      {"a sound settings file",
       [](const std::string& file) { return MakeHostileFile(file, HostileKind::kRegular, 0, kSettings); }, 0,
       ERROR_SUCCESS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder own;
    std::string file = own.Host("user.reg");
    setenv("GLIMMER_REGISTRY", file.c_str(), 1);
    ASSERT_TRUE(c.make(file));
    Seen before = Look(file);
    EXPECT_EQ(RunBounded([] { return ReadStatus(); }), c.read);
    EXPECT_EQ(RunBounded([] { return static_cast<long>(WriteSound(kWritten)); }), c.write);
    Seen after = Look(file);
    EXPECT_EQ(after.inode != before.inode, c.replaced);
    if (c.replaced) {
      EXPECT_EQ(RunBounded([] { return ReadStatus(); }), kWritten);
    } else {
      EXPECT_EQ(after.mode, before.mode);
      EXPECT_EQ(after.size, before.size);
    }
    // Nothing is left beside it but the lock, and nothing beside a device.
    EXPECT_FALSE(HostExists(file + ".new"));
    EXPECT_FALSE(HostExists("/dev/zero.lock"));
  }
}

}  // namespace
