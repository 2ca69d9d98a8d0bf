/*
 * Checks the kernel layer's directory calls against the environment they read.
 * GetWindowsDirectoryA turns GLIMMER_WINDOWS_DIR, XDG_DATA_HOME or HOME into a data root in
 * Windows path form. GetTempFileNameA forms a name from a folder, a prefix and a number, and
 * creates the file only when the number is zero. GetTempPathA yields a private folder for the
 * user. The TempFolder fixture points XDG_RUNTIME_DIR at a scratch runtime folder before each
 * case, and after it removes what was made outside the scratch folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "tests/support/scratch_folder.h"
#include "win32.h"

namespace {

std::string WindowsDirectory() {
  char buffer[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  // On success the returned length excludes the terminator, so it must equal strlen of the text
  // written.
  EXPECT_EQ(length, std::strlen(buffer));
  return buffer;
}

TEST(WindowsDirectory, IsTheDataRoot) {
  struct Case {
    const char* windowsDir;
    const char* dataHome;
    const char* home;
    const char* expected;
  };
  // GLIMMER_WINDOWS_DIR wins, with any trailing slash dropped. Otherwise an absolute XDG_DATA_HOME
  // gets glimmerkit appended; a relative one is passed over for HOME/.local/share/glimmerkit.
  // Empty values count as unset.
  const Case cases[] = {
      {"/srv/savers", "/x/data", "/home/ann", "\\srv\\savers"},
      {"/srv/savers/", nullptr, "/home/ann", "\\srv\\savers"},
      {nullptr, "/x/data", "/home/ann", "\\x\\data\\glimmerkit"},
      {nullptr, nullptr, "/home/ann", "\\home\\ann\\.local\\share\\glimmerkit"},
      {nullptr, "relative/data", "/home/ann", "\\home\\ann\\.local\\share\\glimmerkit"},
      {"", "", "/home/bo", "\\home\\bo\\.local\\share\\glimmerkit"},
  };
  for (const Case& c : cases) {
    // A null value unsets the variable, so one case's setting never carries over into the next.
    auto set = [](const char* name, const char* value) {
      if (value) setenv(name, value, 1); else unsetenv(name);
    };
    set("GLIMMER_WINDOWS_DIR", c.windowsDir);
    set("XDG_DATA_HOME", c.dataHome);
    set("HOME", c.home);
    EXPECT_EQ(WindowsDirectory(), c.expected);
  }
}

TEST(WindowsDirectory, SmallBufferGetsTheSizeNeeded) {
  setenv("GLIMMER_WINDOWS_DIR", "/srv/savers", 1);
  char buffer[8] = "unset";
  // "\srv\savers" is 11 characters, so 12 is the size needed with the terminator. The 8-byte
  // buffer is left as it was.
  EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 12u);  // "\srv\savers" and its terminator
  EXPECT_STREQ(buffer, "unset");
  // A root of 301 characters cannot fit in MAX_PATH at all, so the call gives 0 rather than a
  // size.
  setenv("GLIMMER_WINDOWS_DIR", ("/" + std::string(300, 'r')).c_str(), 1);
  char big[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(big, sizeof big), 0u);
}

TEST(TempFileName, FormsThePlatformsNames) {
  struct Case {
    const char* folder;
    const char* prefix;
    UINT unique;
    const char* name;
  };
  // A name is the folder, with a backslash added if missing, then at most three prefix characters,
  // the number in uppercase hex, and ".TMP". For example 1234 is 0x4D2, "LONGPREFIX" gives "LON",
  // and a null prefix acts as an empty one. The call returns the number as passed.
  const Case cases[] = {
      {"\\run\\user\\1000\\glimmerkit\\", "SSP", 1234, "\\run\\user\\1000\\glimmerkit\\SSP4D2.TMP"},
      {"\\tmp\\glimmerkit-0", "SSS", 1234, "\\tmp\\glimmerkit-0\\SSS4D2.TMP"},
      {"\\t\\", "LONGPREFIX", 0xBEEF, "\\t\\LONBEEF.TMP"},
      {"\\t\\", "", 1, "\\t\\1.TMP"},
      {"\\t\\", nullptr, 0x12345, "\\t\\2345.TMP"},  // the low 16 bits name the file
  };
  for (const Case& c : cases) {
    char name[MAX_PATH] = {};
    EXPECT_EQ(GetTempFileNameA(c.folder, c.prefix, c.unique, name), c.unique) << c.name;
    EXPECT_STREQ(name, c.name);
  }
}

TEST(TempFileName, NonzeroNumberCreatesNothingAndTooLongFails) {
  ScratchFolder scratch;
  char name[MAX_PATH] = {};
  // A nonzero number only forms the name; no file appears on disk.
  ASSERT_EQ(GetTempFileNameA(scratch.Windows().c_str(), "SSS", 1234, name), 1234u);
  EXPECT_FALSE(HostExists(platform::ToHostPath(name)));

  // 250 + "\SSS4D2.TMP" is 261: no room for it in MAX_PATH.
  std::string deep = "\\" + std::string(249, 'd');
  std::strcpy(name, "untouched");
  EXPECT_EQ(GetTempFileNameA(deep.c_str(), "SSS", 1234, name), 0u);
  // On failure the output buffer is not written.
  EXPECT_STREQ(name, "untouched");
  // A null or empty folder fails as well.
  EXPECT_EQ(GetTempFileNameA(nullptr, "SSS", 1234, name), 0u);
  EXPECT_EQ(GetTempFileNameA("", "SSS", 1234, name), 0u);
}

TEST(TempFileName, ZeroPicksAFreeNumberAndCreatesTheFile) {
  ScratchFolder scratch;
  char first[MAX_PATH] = {}, second[MAX_PATH] = {};
  // With zero, the call creates the file it names, so the second call finds that number taken and
  // picks another.
  UINT a = GetTempFileNameA(scratch.Windows().c_str(), "GLM", 0, first);
  UINT b = GetTempFileNameA(scratch.Windows().c_str(), "GLM", 0, second);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_STRNE(first, second);
  EXPECT_TRUE(HostExists(platform::ToHostPath(first)));
  EXPECT_TRUE(HostExists(platform::ToHostPath(second)));
}

// The temporary folder: each case runs with a runtime folder of its own.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.MakeFolder("runtime");
    setenv("XDG_RUNTIME_DIR", scratch.Host("runtime").c_str(), 1);
  }

  // Folders made outside the scratch folder go again with the test.
  void TearDown() override {
    // Nothing to do when TempPath was never called, or when its folder lies inside the scratch
    // folder, which goes with the scratch folder anyway.
    if (lastFolder.empty() || lastFolder.rfind(scratch.Windows(), 0) == 0) return;
    std::string host = platform::ToHostPath(lastFolder.c_str());
    // Removes the file WritePicture may have left.
    unlink((host + "SSS4D2.TMP").c_str());
    // "/tmp/glimmerkit-" is 16 characters, so a dash at index 16 or later marks a name beyond the
    // usual /tmp/glimmerkit-<uid>. Only such a folder is removed; the usual one is left in place.
    if (host.find("/tmp/glimmerkit-") == 0 && host.find('-', 16) != std::string::npos) rmdir(host.c_str());
  }

  std::string TempPath() {
    char buffer[MAX_PATH] = {};
    // GetTempPathA takes the size first and the buffer second, the reverse of
    // GetWindowsDirectoryA.
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    EXPECT_EQ(length, std::strlen(buffer));
    // Kept for TearDown, which cleans up the last folder handed out.
    lastFolder = buffer;
    return buffer;
  }

  // A private folder of this user, not a link, and nothing else.
  static void ExpectPrivate(const std::string& windowsFolder) {
    ASSERT_FALSE(windowsFolder.empty());
    ASSERT_EQ(windowsFolder.back(), '\\');
    struct stat info;
    // lstat, not stat, so a planted link shows up as a link and fails the S_ISDIR check.
    ASSERT_EQ(lstat(platform::ToHostPath(windowsFolder.c_str()).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }

  // The engine's use: form the picture's name there and write it.
  static void WritePicture(const std::string& folder) {
    char name[MAX_PATH];
    // 1234 is 0x4D2, so the file is SSS4D2.TMP, the name checked below.
    ASSERT_EQ(GetTempFileNameA(folder.c_str(), "SSS", 1234, name), 1234u);
    FILE* out = nullptr;
    ASSERT_EQ(fopen_s(&out, name, "wb"), 0);
    ASSERT_NE(out, nullptr);
    std::fputs("picture", out);
    std::fclose(out);
    EXPECT_TRUE(HostExists(platform::ToHostPath(folder.c_str()) + "SSS4D2.TMP"));
  }

  ScratchFolder scratch;
  std::string lastFolder;
};

TEST_F(TempFolder, IsMadePrivateInTheRuntimeFolder) {
  std::string folder = TempPath();
  EXPECT_EQ(folder, scratch.Windows("runtime\\glimmerkit\\"));
  ExpectPrivate(folder);
  // A second call returns the same folder, now that it exists and passes the checks.
  EXPECT_EQ(TempPath(), folder);
  char small[4] = "";
  // A 4-byte buffer is too small, so the call returns the size needed, which includes the
  // terminator.
  EXPECT_EQ(GetTempPathA(sizeof small, small), folder.size() + 1);
}

TEST_F(TempFolder, PlantedLinkIsNeverWrittenThrough) {
  scratch.MakeFolder("victim");
  // runtime/glimmerkit is a link to another folder, so GetTempPathA must hand out a different
  // folder and nothing may land in the link's target.
  ASSERT_EQ(symlink(scratch.Host("victim").c_str(), scratch.Host("runtime/glimmerkit").c_str()), 0);
  std::string folder = TempPath();
  ExpectPrivate(folder);
  EXPECT_EQ(folder.find(scratch.Windows("runtime\\glimmerkit")), std::string::npos);
  WritePicture(folder);
  EXPECT_FALSE(HostExists(scratch.Host("victim/SSS4D2.TMP")));
}

TEST_F(TempFolder, FolderWithOpenPermissionsIsRefused) {
  scratch.MakeFolder("runtime/glimmerkit");
  chmod(scratch.Host("runtime/glimmerkit").c_str(), 0777);
  std::string folder = TempPath();
  ExpectPrivate(folder);
  WritePicture(folder);
  EXPECT_FALSE(HostExists(scratch.Host("runtime/glimmerkit/SSS4D2.TMP")));
}

TEST_F(TempFolder, FolderOfAnotherUserIsRefused) {
  scratch.MakeFolder("runtime/glimmerkit");
  // Giving a folder to another user needs privileges, so without them the case is skipped.
  if (chown(scratch.Host("runtime/glimmerkit").c_str(), 65534, 65534) != 0) {
    GTEST_SKIP() << "only root can give a folder away";
  }
  std::string folder = TempPath();
  ExpectPrivate(folder);
  WritePicture(folder);
  EXPECT_FALSE(HostExists(scratch.Host("runtime/glimmerkit/SSS4D2.TMP")));
}

TEST_F(TempFolder, IsCheckedAgainAtEveryUse) {
  std::string folder = TempPath();
  ExpectPrivate(folder);
  // Loosening the mode after the first use makes the next call refuse the folder and choose
  // another.
  chmod(platform::ToHostPath(folder.c_str()).c_str(), 0755);
  std::string next = TempPath();
  EXPECT_NE(next, folder);
  ExpectPrivate(next);
}

// The replacement for a refused folder is the process's own and goes with it.
TEST_F(TempFolder, ReplacementFolderGoesWhenTheProcessEnds) {
  std::string note = scratch.Host("replacement");
  // The threadsafe style runs the child as a fresh run of the test program, which makes its own
  // scratch folder. Without overwrite (0), the child keeps the path already set here, so both
  // sides name the same note file.
  setenv("GLIMMER_TEST_NOTE", note.c_str(), 0);  // the child keeps its parent's
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child starts afresh (no replacement made yet) and writes where its
  // replacement is.
  EXPECT_EXIT(
      {
        scratch.MakeFolder("runtime/glimmerkit");
        chmod(scratch.Host("runtime/glimmerkit").c_str(), 0777);
        std::string folder = platform::ToHostPath(TempPath().c_str());
        FILE* out = std::fopen(std::getenv("GLIMMER_TEST_NOTE"), "w");
        std::fputs(folder.c_str(), out);
        std::fclose(out);
        std::exit(HostExists(folder) && folder.find("/tmp/glimmerkit-") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "refusing temporary folder");
  // The child has exited and the note names its replacement folder, which must be gone.
  unsetenv("GLIMMER_TEST_NOTE");
  char made[4096] = {};
  FILE* in = std::fopen(note.c_str(), "r");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(std::fgets(made, sizeof made, in), nullptr);
  std::fclose(in);
  EXPECT_FALSE(HostExists(made)) << made;
}

TEST_F(TempFolder, WithoutARuntimeFolderLivesInTmpUnderTheUsersNumber) {
  unsetenv("XDG_RUNTIME_DIR");
  std::string folder = TempPath();
  ExpectPrivate(folder);
  std::string usual = "\\tmp\\glimmerkit-" + std::to_string(geteuid());
  // rfind with position 0 checks only for a prefix, so anything that follows the user number is
  // allowed.
  EXPECT_EQ(folder.rfind(usual, 0), 0u);
}

}  // namespace
