/*
 * Checks the settings file behind the registry calls, one case at a time through the RegistryFile
 * fixture, each case with a file of its own. The cases set keys and values with the fixture
 * helpers or with the registry calls directly, then compare the file's exact text or read the
 * values back. They cover the export format the file is written in, names that ignore letter case,
 * the query rules for sizes and buffers, key deletion, path limits, bad handles, hand-edited and
 * damaged files, very large files and a file reached through a symbolic link. Cases that need
 * their own folder point GLIMMER_REGISTRY at a private ScratchFolder before the first call.
 */
#include <cstring>
#include <string>

#include "advapi/registry_fixture.h"

namespace {

// Creating the saver's key on an empty file writes every key above it as a section of its own, in
// order from the top, with the values under the last one.
TEST_F(RegistryFile, CreatedKeyAndValuesAreWrittenInTheExportFormat) {
  HKEY key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  // The first create reports a new key; the second create below reports the existing one.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(SetDword(key, "Sound", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Note", "a \"quoted\" C:\\path"), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // In the file a dword is eight hex digits, and each quote and backslash inside a string gains a
  // backslash.
  EXPECT_EQ(FileText(),
            "REGEDIT4\n"
            "\n[HKEY_CURRENT_USER\\Software]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Vantrel]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit\\Beach]\n"
            "\"Sound\"=dword:00000001\n"
            "\"Note\"=\"a \\\"quoted\\\" C:\\\\path\"\n");

  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  char text[64];
  DWORD type = 0, size = sizeof text;
  ASSERT_EQ(RegQueryValueExA(key, "Note", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, "a \"quoted\" C:\\path");
  // The size returned includes the terminating zero.
  EXPECT_EQ(size, std::strlen(text) + 1);
  RegCloseKey(key);
}

TEST_F(RegistryFile, NamesIgnoreCaseAndKeepTheirSpelling) {
  ASSERT_EQ(WriteSound(1), ERROR_SUCCESS);
  // Key path and value name both match without regard to letter case.
  EXPECT_EQ(ReadSound("SOFTWARE\\vantrel\\MADE WITH GLIMMERKIT\\beach", "SOUND"), 1);
  ASSERT_EQ(WriteSound(0, "sOuNd"), ERROR_SUCCESS);
  EXPECT_EQ(ReadSound(), 0);
  std::string text = FileText();
  // Writing under another spelling replaces the value but keeps the spelling it was first written
  // with.
  EXPECT_NE(text.find("\"Sound\"=dword:00000000"), std::string::npos) << text;
  EXPECT_EQ(text.find("sOuNd"), std::string::npos) << text;
}

// Holds RegQueryValueExA to the platform's rules for size-only queries, small buffers, missing
// values and a missing size pointer.
TEST_F(RegistryFile, QueriesFollowThePlatform) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kSaverKey, &key), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Name", "Beach"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Sound", 7), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // Size only.
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // The five letters of "Beach" plus the terminating zero.
  EXPECT_EQ(size, 6u);
  // A buffer too small: the size needed, nothing else.
  char small[3] = "xx";
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  // A 4-byte read of a string of 6 fails, as the engine's reads expect.
  DWORD number = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_FILE_NOT_FOUND);
  // A buffer without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExA(key, "Sound", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), nullptr),
            ERROR_INVALID_PARAMETER);
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Sound", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // Deleting a value also ignores letter case.
  EXPECT_EQ(RegDeleteValueA(key, "SOUND"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Sound", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// A key goes with its values, never with keys below it; the hive and a
// missing key cannot be deleted.
TEST_F(RegistryFile, DeletingAKeyTakesItsValuesButNotAKeyBelowIt) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kSaverKey, &key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Sound", 1), ERROR_SUCCESS);
  RegCloseKey(key);
  struct Case {
    const char* key;
    LONG result;
  };
  // Order matters: the saver's key goes first, which leaves the maker's key with nothing below it
  // for the last case, while the key above the maker's is never deleted and stays.
  const Case cases[] = {
      {"Software\\Vantrel", ERROR_ACCESS_DENIED},      // keys below it
      {"Software\\Nobody", ERROR_FILE_NOT_FOUND},      // not there
      {nullptr, ERROR_ACCESS_DENIED},                    // the hive
      {"SOFTWARE\\vantrel\\made with glimmerkit\\beach", ERROR_SUCCESS},  // letter case aside
      {kSaverKey, ERROR_FILE_NOT_FOUND},                 // gone already
      {"Software\\Vantrel\\Made with Glimmerkit", ERROR_SUCCESS},  // nothing below it any more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key != nullptr ? c.key : "(the hive)");
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, c.key), c.result);
  }
  // Only the keys that were never deleted remain, as empty sections.
  EXPECT_EQ(FileText(),
            "REGEDIT4\n"
            "\n[HKEY_CURRENT_USER\\Software]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Vantrel]\n");
}

TEST_F(RegistryFile, MissingKeysAreNotFoundAndNotMade) {
  // Set beforehand so that the check below shows the failed open writes null into it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(ReadSound(), -1);
  // A failed read creates no settings file.
  EXPECT_FALSE(HostExists(scratch.Host("config/user.reg")));
  // A key above one that exists exists too.
  ASSERT_EQ(WriteSound(1), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Vantrel", &key), ERROR_SUCCESS);
  HKEY below;
  // A path relative to an open key is accepted with a trailing backslash.
  ASSERT_EQ(RegOpenKeyExA(key, "Made with Glimmerkit\\Beach\\", 0, KEY_READ, &below), ERROR_SUCCESS);
  RegCloseKey(below);
  RegCloseKey(key);
}

TEST_F(RegistryFile, BadKeyPathsAreRefused) {
  std::string prefix = "Software\\Vantrel\\Made with Glimmerkit\\";
  // The prefix is 38 characters, so this path is 255 long, the most that is accepted; one more
  // character is refused.
  std::string longest = prefix + std::string(255 - prefix.size(), 'n');
  std::string tooLong = longest + "n";
  struct Case {
    std::string path;
    LONG status;
  };
  const Case cases[] = {
      {longest, ERROR_SUCCESS},
      {tooLong, ERROR_INVALID_PARAMETER},
      {prefix + std::string(1000, 'n'), ERROR_INVALID_PARAMETER},
      {"\\Software", ERROR_BAD_PATHNAME},
      {"Software\\\\Vantrel", ERROR_BAD_PATHNAME},
      {"Software\\Line\nBreak", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    // Create and open are held to the same status, and the open of the longest path finds the key
    // the create just made.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              c.status)
        << c.path.size();
    if (key != nullptr) RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, c.path.c_str(), &key), c.status) << c.path.size();
    if (c.status == ERROR_SUCCESS) RegCloseKey(key);
  }
  // The limit counts from the hive, through an open key too.
  HKEY parent;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Vantrel", &parent), ERROR_SUCCESS);
  HKEY key;
  // Dropping the first 17 characters leaves a 239-character path relative to the open parent,
  // still refused because counted with the parent it is 256 long.
  EXPECT_EQ(RegOpenKeyA(parent, tooLong.substr(17).c_str(), &key), ERROR_INVALID_PARAMETER);
  RegCloseKey(parent);
}

// Every registry call given an unusable handle fails with ERROR_INVALID_HANDLE instead of touching
// the file.
TEST_F(RegistryFile, StaleAndForeignHandlesFail) {
  ASSERT_EQ(WriteSound(1), ERROR_SUCCESS);
  HKEY key;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kSaverKey, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  // A handle already closed, a made-up value, a hive other than the current user's, and null.
  HKEY bad[] = {key, reinterpret_cast<HKEY>(12345), HKEY_LOCAL_MACHINE, nullptr};
  for (HKEY handle : bad) {
    EXPECT_EQ(RegQueryValueExA(handle, "Sound", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(handle, "Sound", 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    HKEY child;
    EXPECT_EQ(RegOpenKeyA(handle, "Anything", &child), ERROR_INVALID_HANDLE);
  }
  // None of the failed calls changed the stored value.
  EXPECT_EQ(ReadSound(), 1);
}

TEST_F(RegistryFile, HandEditedFileIsReadAndItsOtherContentKept) {
  scratch.MakeFolder("config");
  // The file has CRLF line ends, a comment line, a section of another hive, a byte list continued
  // onto a second line and a default value written as @.
  scratch.Write("config/user.reg",
                "REGEDIT4\r\n"
                "\r\n"
                "; written by hand\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                "\"Kept\"=\"yes\"\r\n"
                "\r\n"
                "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                "\"ScreenSaveUsePassword\"=hex:01,00,00,\\\r\n"
                "  00\r\n"
                "\"Multi\"=hex(7):41,00,42,00,00\r\n"
                "@=\"default\"\r\n");
  // The byte list is joined across its continued line and read through the four-byte read as a
  // number.
  EXPECT_EQ(ReadSound("Control Panel\\Desktop", "ScreenSaveUsePassword"), 1);
  HKEY key;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key), ERROR_SUCCESS);
  char text[16];
  DWORD size = sizeof text;
  // A null value name reads the default value.
  ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "default");
  // A string with a line break cannot stand in quotes: it goes as bytes and
  // comes back whole.
  ASSERT_EQ(SetString(key, "Lines", "one\ntwo"), ERROR_SUCCESS);
  size = sizeof text;
  ASSERT_EQ(RegQueryValueExA(key, "Lines", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "one\ntwo");
  RegCloseKey(key);

  std::string after = FileText();
  // The rewrite keeps the other hive's section and the multi-string line, now with plain line
  // ends.
  EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Kept\"=\"yes\""), std::string::npos) << after;
  EXPECT_NE(after.find("\"Multi\"=hex(7):41,00,42,00,00"), std::string::npos) << after;
  EXPECT_NE(after.find("\"Lines\"=hex(1):6f,6e,65,0a,74,77,6f,00"), std::string::npos) << after;
  // Nothing was set aside, since the file could be read.
  EXPECT_TRUE(Strays().empty());
}

TEST_F(RegistryFile, FileThatIsNoSettingsFileIsKeptAsideNeverOverwritten) {
  const std::string content = "this is not a settings file\n[HKEY_CURRENT_USER\\Software]\n";
  ScratchFolder own;
  // A folder of its own, so the fixture's file is left alone.
  setenv("GLIMMER_REGISTRY", own.Host("user.reg").c_str(), 1);
  own.Write("user.reg", content);
  // Reading finds nothing and changes nothing.
  EXPECT_EQ(ReadSound(), -1);
  EXPECT_EQ(ReadHostFile(own.Host("user.reg")), content);
  // Writing keeps the old file aside, under a name of its own.
  ASSERT_EQ(WriteSound(1), ERROR_SUCCESS);
  EXPECT_EQ(ReadSound(), 1);
  DIR* dir = opendir(own.Host().c_str());
  int aside = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // The set-aside copy keeps the old content under a name that starts with user.reg.unreadable-;
    // exactly one is made.
    if (name.rfind("user.reg.unreadable-", 0) == 0) {
      ++aside;
      EXPECT_EQ(ReadHostFile(own.Host(name)), content);
    }
  }
  closedir(dir);
  EXPECT_EQ(aside, 1);
}

// One line that cannot be read costs nothing else: every other value reads,
// and a rewrite keeps the line as it stood. A line behind a broken section
// header never lands in the key before it.
TEST_F(RegistryFile, UnreadableLinesAreKeptAndEverythingElseRead) {
  const char kKey[] = "[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit\\Beach]\n";
  const struct {
    const char* what;
    std::string bad;  // put between "Before" and "Sound"
    // The expected value of "Sound": -1 where the bad line swallows it or leaves it outside the
    // saver's key.
    long long soundAfter;  // what "Sound" reads as (-1: lost with the broken section)
  } cases[] = {
      {"bad number", "\"Bad\"=dword:xyz\n", 7},
      {"unclosed quote", "\"Half\n", 7},
      {"value without name", "=1\n", 7},
      // The format goes on into the next line: "Sound" is part of the bad one.
      {"byte list going on", "\"Raw\"=hex:zz,\\\n", -1},
      {"broken section header", "[HKEY_CURRENT_USER\\Software\n", -1},
      {"deletion header", "[-HKEY_CURRENT_USER\\Software]\n", -1},
      {"control bytes", std::string("\x01\x02\0\x7f junk\n", 10), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder own;
    setenv("GLIMMER_REGISTRY", own.Host("user.reg").c_str(), 1);
    // "Outside" stands before any section, so it belongs to no key, yet it must survive the
    // rewrite.
    std::string content = std::string("REGEDIT4\n\"Outside\"=dword:1\n") + kKey + "\"Before\"=dword:00000005\n" +
                          c.bad + "\"Sound\"=dword:00000007\n";
    own.Write("user.reg", content);
    EXPECT_EQ(ReadSound(kSaverKey, "Before"), 5);
    EXPECT_EQ(ReadSound(), c.soundAfter);
    // A write forces a rewrite of the whole file, which must carry the bad line through unchanged.
    ASSERT_EQ(WriteSound(9, "Later"), ERROR_SUCCESS);
    std::string after = ReadHostFile(own.Host("user.reg"));
    // The bad line comes back exactly as it was written.
    EXPECT_NE(after.find(c.bad), std::string::npos) << after;
    EXPECT_NE(after.find("\"Outside\"=dword:1\n"), std::string::npos) << after;
    // The rewritten file reads the same, the new value with it.
    EXPECT_EQ(ReadSound(kSaverKey, "Before"), 5);
    EXPECT_EQ(ReadSound(), c.soundAfter);
    EXPECT_EQ(ReadSound(kSaverKey, "Later"), 9);
    ASSERT_EQ(WriteSound(10, "Later"), ERROR_SUCCESS);
    // A dword is always eight hex digits, so 9 and 10 take the same room; an equal size shows the
    // kept lines were not written twice.
    EXPECT_EQ(ReadHostFile(own.Host("user.reg")).size(), after.size()) << "kept lines do not pile up";
    EXPECT_EQ(ReadSound(kSaverKey, "Later"), 10);
  }
}

// Many keys and many values in one key: each read back whole.
TEST_F(RegistryFile, LargeFilesReadWhole) {
  std::string text = "REGEDIT4\n";
  // Ten thousand small keys, then one key holding eighty thousand values ahead of "Sound".
  for (int i = 0; i < 10000; ++i) text += "[HKEY_CURRENT_USER\\Many\\K" + std::to_string(i) + "]\n\"V\"=dword:" + std::to_string(i % 10) + "\n";
  text += std::string("[") + "HKEY_CURRENT_USER\\" + kSaverKey + "]\n";
  for (int i = 0; i < 80000; ++i) text += "\"V" + std::to_string(i) + "\"=dword:1\n";
  text += "\"Sound\"=dword:00000003\n";
  scratch.MakeFolder("config");
  scratch.Write("config/user.reg", text);
  EXPECT_EQ(ReadSound(), 3);
  EXPECT_EQ(ReadSound("Many\\K9999", "V"), 9);
  // The last of those values, found under a lower-case spelling of its name.
  EXPECT_EQ(ReadSound(kSaverKey, "v79999"), 1);
}

// A settings file that is a link (as dotfile managers make it) stays one:
// the write goes to its target, and the lock is taken beside the target, so
// two spellings of the path lock the same file.
TEST_F(RegistryFile, LinkedFileIsWrittenThroughAndStaysALink) {
  ScratchFolder own;
  own.MakeFolder("dotfiles");
  own.MakeFolder("config");
  own.Write("dotfiles/user.reg", "REGEDIT4\n");
  // A relative link, resolved from the link's own folder.
  ASSERT_EQ(symlink("../dotfiles/user.reg", own.Host("config/user.reg").c_str()), 0);
  // A second spelling of the same path, through a linked folder.
  ASSERT_EQ(symlink(own.Host("config").c_str(), own.Host("also-config").c_str()), 0);
  setenv("GLIMMER_REGISTRY", own.Host("config/user.reg").c_str(), 1);
  ASSERT_EQ(WriteSound(4), ERROR_SUCCESS);
  setenv("GLIMMER_REGISTRY", own.Host("also-config/user.reg").c_str(), 1);
  ASSERT_EQ(WriteSound(6, "Other"), ERROR_SUCCESS);
  struct stat info;
  ASSERT_EQ(lstat(own.Host("config/user.reg").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  std::string target = ReadHostFile(own.Host("dotfiles/user.reg"));
  EXPECT_NE(target.find("\"Sound\"=dword:00000004"), std::string::npos) << target;
  EXPECT_NE(target.find("\"Other\"=dword:00000006"), std::string::npos) << target;
  // The lock lies beside the target file, not beside the link.
  EXPECT_TRUE(HostExists(own.Host("dotfiles/user.reg.lock")));
  EXPECT_FALSE(HostExists(own.Host("config/user.reg.lock")));
  // Reading through the second spelling finds the value written through the first.
  EXPECT_EQ(ReadSound(), 4);
}

}  // namespace
