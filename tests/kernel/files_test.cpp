/*
 * Checks the file layer: path conversion between Windows and host forms, and the _lopen, _lread,
 * _hread, _llseek, _lclose, OpenFile, fopen_s and DeleteFileA calls on a scratch folder. Before
 * each case the FileCalls fixture writes a ten-byte file two folders deep. ReadAll opens a Windows
 * path, reads at most 64 bytes and closes it, giving a marker text when the open fails. The cases
 * cover letter case in lookups, seek limits, stale handles, and the error codes for bad paths.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/paths.h"
#include "tests/support/scratch_folder.h"
#include "win32.h"

namespace {

TEST(PathMapping, WindowsStyleAndBack) {
  struct Case {
    const char* windows;
    const char* host;
  };
  const Case cases[] = {
      {"\\home\\ann\\.local\\share\\glimmerkit", "/home/ann/.local/share/glimmerkit"},
      {"\\", "/"},
      {"beach.dat", "beach.dat"},
      {"songs\\juk00001.mid", "songs/juk00001.mid"},
      {"\\with blank\\My Photos.DAT", "/with blank/My Photos.DAT"},
  };
  for (const Case& c : cases) {
    // Each pair must convert in both directions.
    EXPECT_EQ(platform::ToHostPath(c.windows), c.host) << c.windows;
    EXPECT_EQ(platform::ToWindowsPath(c.host), c.windows) << c.host;
  }
  // Only one way: a drive means nothing here, and '/' separates as well.
  EXPECT_EQ(platform::ToHostPath("C:\\WINDOWS\\x.dat"), "/WINDOWS/x.dat");
  EXPECT_EQ(platform::ToHostPath("\\a/b\\c"), "/a/b/c");
}

class FileCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.MakeFolder("Vantrel");
    scratch.MakeFolder("Vantrel/SSavers");
    scratch.Write("Vantrel/SSavers/Beach.dat", "0123456789");
  }

  std::string ReadAll(const std::string& windowsPath) {
    HFILE file = _lopen(windowsPath.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (file == HFILE_ERROR) return "<failed>";
    char buffer[64] = {};
    UINT got = _lread(file, buffer, sizeof buffer);
    _lclose(file);
    return std::string(buffer, got);
  }

  ScratchFolder scratch;
};

// Every path component is matched without regard to letter case, but a different extension is a
// different file.
TEST_F(FileCalls, OpeningIgnoresLetterCaseOfEveryComponent) {
  const char* spellings[] = {"Vantrel\\SSavers\\Beach.dat", "VANTREL\\SSAVERS\\BEACH.DAT",
                             "vantrel\\ssavers\\beach.DAT", "vantrel/SSavers\\bEACH.dat"};
  for (const char* spelling : spellings) {
    EXPECT_EQ(ReadAll(scratch.Windows(spelling)), "0123456789") << spelling;
  }
  EXPECT_EQ(ReadAll(scratch.Windows("vantrel\\ssavers\\beach.scr")), "<failed>");
}

TEST_F(FileCalls, ExactNameWinsOverOneDifferingInCase) {
  scratch.Write("Vantrel/SSavers/BEACH.DAT", "upper");
  EXPECT_EQ(ReadAll(scratch.Windows("Vantrel\\SSavers\\BEACH.DAT")), "upper");
  EXPECT_EQ(ReadAll(scratch.Windows("Vantrel\\SSavers\\Beach.dat")), "0123456789");
  // Neither spelled exactly: the first in byte order, every time.
  EXPECT_EQ(ReadAll(scratch.Windows("Vantrel\\SSavers\\beach.Dat")), "upper");
}

TEST_F(FileCalls, SeekAndReadFollowThePlatform) {
  HFILE file = _lopen(scratch.Windows("vantrel\\ssavers\\beach.dat").c_str(), OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(file, HFILE_ERROR);
  char buffer[16] = {};
  // Trace: at 3, reading 2 bytes gives "34" and ends at 5. Moving 2 forward gives 7, where only 3
  // of the 16 bytes asked for remain. At 10 a read gives 0. Four bytes back from the end of ten is
  // 6, and a negative target is refused.
  EXPECT_EQ(_llseek(file, 3, FILE_BEGIN), 3);
  EXPECT_EQ(_lread(file, buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_EQ(_llseek(file, 2, FILE_CURRENT), 7);
  EXPECT_EQ(_hread(file, buffer, 16), 3);  // short only at the end
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(_lread(file, buffer, 4), 0u);
  EXPECT_EQ(_llseek(file, -4, FILE_END), 6);
  EXPECT_EQ(_llseek(file, -20, FILE_BEGIN), HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 0, FILE_CURRENT), 6);  // a refused seek does not move
  EXPECT_EQ(_lclose(file), 0);

  // The closed handle is stale: every call fails cleanly.
  EXPECT_EQ(_lread(file, buffer, 4), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_hread(file, buffer, 4), HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), HFILE_ERROR);
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A handle never handed out, too.
  EXPECT_EQ(_lread(12345, buffer, 4), static_cast<UINT>(HFILE_ERROR));
}

TEST_F(FileCalls, SeekBeyondWhatTheResultHoldsIsRefused) {
  // A file that grows, once open, to a sparse 3 GiB (a file that large is
  // not opened): its end lies past the largest 32-bit position.
  std::string big = scratch.Host("big.dat");
  scratch.Write("big.dat", "small");
  HFILE file = _lopen(scratch.Windows("big.dat").c_str(), OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(file, HFILE_ERROR);
  // The size changes only after the open, so the open itself sees a small file.
  ASSERT_EQ(truncate(big.c_str(), 3LL << 30), 0);
  EXPECT_EQ(_llseek(file, 0x7ffffff0, FILE_BEGIN), 0x7ffffff0);
  // 0x7ffffff0 + 0x20 is 0x80000010, past the largest positive 32-bit value, and the end at 3 GiB
  // is past it too, so both seeks are refused.
  EXPECT_EQ(_llseek(file, 0x20, FILE_CURRENT), HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 0, FILE_END), HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 0, FILE_CURRENT), 0x7ffffff0);  // refused seeks do not move
  _lclose(file);
}

TEST_F(FileCalls, NewHandleAfterCloseIsNotTheOldNumber) {
  std::string path = scratch.Windows("Vantrel\\SSavers\\Beach.dat");
  HFILE first = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(first, HFILE_ERROR);
  _lclose(first);
  HFILE second = _lopen(path.c_str(), OF_READ);
  // Handle numbers are not reused, so the old handle cannot reach the file opened anew.
  EXPECT_NE(second, first);
  char byte;
  EXPECT_EQ(_lread(first, &byte, 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(second);
}

TEST_F(FileCalls, OpenFileReadsAndReportsThePathOrTheError) {
  OFSTRUCT info;
  HFILE file = OpenFile(scratch.Windows("VANTREL\\SSAVERS\\BEACH.DAT").c_str(), &info, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  char buffer[4] = {};
  EXPECT_EQ(_hread(file, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  _lclose(file);
  EXPECT_EQ(info.cBytes, sizeof info);
  std::string opened = info.szPathName;
  // 26 is the length of the folders and file name appended to the scratch folder. The comparison
  // is made only when the whole path fits in szPathName, and it expects the name as spelled on
  // disk, not as requested.
  if (scratch.Windows().size() + 26 < OFS_MAXPATHNAME) {
    EXPECT_EQ(opened, scratch.Windows("Vantrel\\SSavers\\Beach.dat"));
  }

  EXPECT_EQ(OpenFile(scratch.Windows("nothing.bmp").c_str(), &info, OF_READ), HFILE_ERROR);
  // On failure OpenFile reports its error in nErrCode.
  EXPECT_EQ(info.nErrCode, ERROR_FILE_NOT_FOUND);
  // OF_EXIST only checks that the file is there; the result just has to differ from HFILE_ERROR.
  EXPECT_NE(OpenFile(scratch.Windows("vantrel\\ssavers\\beach.dat").c_str(), &info, OF_EXIST), HFILE_ERROR);
}

TEST_F(FileCalls, StreamsForTheConverterWriteAndReadBack) {
  FILE* out = nullptr;
  ASSERT_EQ(fopen_s(&out, scratch.Windows("Vantrel\\SSS4D2.TMP").c_str(), "wb"), 0);
  ASSERT_NE(out, nullptr);
  std::fputs("BM picture", out);
  std::fclose(out);
  EXPECT_EQ(ReadHostFile(scratch.Host("Vantrel/SSS4D2.TMP")), "BM picture");

  FILE* in = nullptr;
  // Reading back through a differently cased path reaches the same file; "BM picture" is 10 bytes.
  ASSERT_EQ(fopen_s(&in, scratch.Windows("VANTREL\\sss4d2.tmp").c_str(), "rb"), 0);
  ASSERT_NE(in, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 10u);
  std::fclose(in);
}

TEST_F(FileCalls, DeleteFileRemovesFilesOnly) {
  scratch.Write("Vantrel/SSP4D2.TMP", "x");
  EXPECT_TRUE(DeleteFileA(scratch.Windows("vantrel\\ssp4d2.tmp").c_str()));
  EXPECT_FALSE(HostExists(scratch.Host("Vantrel/SSP4D2.TMP")));
  // A second delete finds nothing to remove, and a folder is never deleted.
  EXPECT_FALSE(DeleteFileA(scratch.Windows("vantrel\\ssp4d2.tmp").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA(scratch.Windows("Vantrel\\SSavers").c_str()));
  EXPECT_TRUE(HostExists(scratch.Host("Vantrel/SSavers/Beach.dat")));
}

// Every file call refuses what it cannot open with its failure result and an
// error code, and nothing breaks.
TEST_F(FileCalls, BadPathsFailCleanly) {
  std::string longPath = scratch.Windows() + "\\" + std::string(300, 'a');
  // Backslash plus 259 minus the scratch path's length makes exactly 260 characters, which needs
  // 261 bytes with the terminator, one more than MAX_PATH.
  std::string just260 = scratch.Windows() + "\\" + std::string(259 - scratch.Windows().size(), 'b');
  ASSERT_EQ(just260.size(), 260u);
  struct Case {
    const char* what;
    std::string path;
    DWORD error;
  };
  const Case cases[] = {
      {"missing file", scratch.Windows("Vantrel\\SSavers\\Missing.dat"), ERROR_FILE_NOT_FOUND},
      {"missing folder", scratch.Windows("NoFolder\\Beach.dat"), ERROR_FILE_NOT_FOUND},
      {"folder as a file", scratch.Windows("Vantrel\\SSavers"), ERROR_ACCESS_DENIED},
      {"file as a folder", scratch.Windows("Vantrel\\SSavers\\Beach.dat\\x"), ERROR_PATH_NOT_FOUND},
      {"path of 300 characters", longPath, ERROR_FILENAME_EXCED_RANGE},
      {"path of 260 characters", just260, ERROR_FILENAME_EXCED_RANGE},
      {"empty path", "", ERROR_PATH_NOT_FOUND},
  };
  OFSTRUCT info;
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(_lopen(c.path.c_str(), OF_READ), HFILE_ERROR) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(OpenFile(c.path.c_str(), &info, OF_READ), HFILE_ERROR) << c.what;
    // The stream starts non-null, so the following check shows that a failing fopen_s writes null
    // into it.
    FILE* stream = reinterpret_cast<FILE*>(&info);
    EXPECT_NE(fopen_s(&stream, c.path.c_str(), "rb"), 0) << c.what;
    EXPECT_EQ(stream, nullptr) << c.what;
    EXPECT_FALSE(DeleteFileA(c.path.c_str())) << c.what;
  }
  EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
  EXPECT_EQ(OpenFile(nullptr, &info, OF_READ), HFILE_ERROR);
  FILE* stream = nullptr;
  // A null name, mode or output pointer gives EINVAL, and the stream stays null.
  EXPECT_EQ(fopen_s(&stream, nullptr, "rb"), EINVAL);
  EXPECT_EQ(fopen_s(&stream, scratch.Windows("Vantrel\\SSavers\\Beach.dat").c_str(), nullptr), EINVAL);
  EXPECT_EQ(fopen_s(nullptr, scratch.Windows("Vantrel\\SSavers\\Beach.dat").c_str(), "rb"), EINVAL);
  EXPECT_EQ(stream, nullptr);
  EXPECT_FALSE(DeleteFileA(nullptr));
  // None of the failed deletes removed the folder.
  EXPECT_TRUE(HostExists(scratch.Host("Vantrel/SSavers")));
}

}  // namespace
