// The one place that knows a saver's settings key, its "Sound" value and its
// song files, through the real settings file and real folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "songs/sound_setting.h"
#include "tests/support/scratch_folder.h"

namespace {

// Each test gets its own settings file through GLIMMER_REGISTRY, so stored values never leak
// between tests.
class SoundSetting : public ::testing::Test {
 protected:
  void SetUp() override { setenv("GLIMMER_REGISTRY", scratch.Host("user.reg").c_str(), 1); }
  ScratchFolder scratch;
};

// The prefix is 38 characters. A 217-character name makes a 255-character path that fits the
// 256-byte buffer with its NUL; 218 characters leaves no room. A refused name leaves the buffer
// empty.
TEST_F(SoundSetting, TheKeyPathFitsOrIsRefused) {
  const std::string prefix = "Software\\Vantrel\\Made with Glimmerkit\\";
  struct Case {
    std::string name;
    bool formed;
  } cases[] = {{"Beach", true}, {std::string(217, 'n'), true}, {std::string(218, 'n'), false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    char path[256];
    EXPECT_EQ(FormSoundKeyPath(c.name.c_str(), path) != FALSE, c.formed);
    EXPECT_EQ(std::string(path), c.formed ? prefix + c.name : "");
  }
  char unused[256];
  EXPECT_FALSE(FormSoundKeyPath(nullptr, unused));
}

TEST_F(SoundSetting, StoresADwordAndReadsTheRawValue) {
  DWORD value = 99;
  // A failed read leaves the caller's value untouched.
  EXPECT_NE(ReadSoundValue("Beach", &value), ERROR_SUCCESS);  // never configured
  EXPECT_EQ(value, 99u);
  ASSERT_EQ(StoreSoundValue("Beach", 0), ERROR_SUCCESS);
  EXPECT_NE(ReadHostFile(scratch.Host("user.reg"))
                .find("[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit\\Beach]\n\"Sound\"=dword:00000000"),
            std::string::npos)
      << ReadHostFile(scratch.Host("user.reg"));
  EXPECT_EQ(ReadSoundValue("beach", &value), ERROR_SUCCESS);  // key names ignore case
  EXPECT_EQ(value, 0u);

  // Any type is read raw into four bytes; a longer value cannot be read.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\Made with Glimmerkit\\Beach", 0, KEY_ALL_ACCESS,
                          &key),
            ERROR_SUCCESS);
  // The REG_SZ bytes '1' and NUL are read raw, little-endian, so the DWORD becomes 0x31.
  RegSetValueExA(key, "Sound", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
  EXPECT_EQ(ReadSoundValue("Beach", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0x31u);
  // Eight bytes cannot fit four, so the read fails and the value keeps 5.
  RegSetValueExA(key, "Sound", 0, REG_BINARY, reinterpret_cast<const BYTE*>("12345678"), 8);
  value = 5;
  EXPECT_NE(ReadSoundValue("Beach", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 5u);
  RegCloseKey(key);

  // A name that cannot form a key stores nothing, not even under the prefix.
  EXPECT_NE(StoreSoundValue("", 1), ERROR_SUCCESS);
  EXPECT_NE(StoreSoundValue(std::string(218, 'n').c_str(), 1), ERROR_SUCCESS);
  // Opens the prefix key itself, to show that a refused name did not fall back to writing "Sound"
  // there.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\Made with Glimmerkit", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueExA(key, "Sound", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// Each case uses a fresh folder holding SAVER.DAT and at most one other file. The cases show that
// case is ignored, the extension may be absent, and six characters after "juk" is refused.
// folderLength is the length of the package folder's path.
TEST_F(SoundSetting, SongFilesAreFoundBesideThePackage) {
  struct Case {
    const char* file;  // in the package's folder; null: none
    bool found;
  } cases[] = {{nullptr, false},         {"juk00001.mid", true}, {"JUK_0001.WAV", true}, {"juk1.ogg", true},
               {"juk123456.mid", false}, {"song.mid", false},    {"juk00001", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "none");
    ScratchFolder folder;
    folder.Write("SAVER.DAT", "");
    if (c.file != nullptr) folder.Write(c.file, "");
    std::string package = folder.Windows("SAVER.DAT");
    EXPECT_EQ(HasSongFiles(package.c_str()) != FALSE, c.found);
    WIN32_FIND_DATAA found;
    size_t folderLength = 0;
    HANDLE search = FindFirstSong(package.c_str(), &found, &folderLength);
    EXPECT_EQ(search != INVALID_HANDLE_VALUE, c.found);
    if (search != INVALID_HANDLE_VALUE) {
      EXPECT_STREQ(found.cFileName, c.file);
      EXPECT_EQ(folderLength, folder.Windows().size());
      FindClose(search);
    }
  }
}

}  // namespace
