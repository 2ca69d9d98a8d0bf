// glimmerkit install, uninstall and list in a home and a data root of their
// own: what lands where, what a repeat, a clash, a bad name and a failing
// destination do, and the edit of ~/.xscreensaver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "glimmerkit/installing_fixture.h"
#include "platform/file_limits.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Installing;
using glimmerkit_test::kXscreensaverFile;
using glimmerkit_test::WithEntry;

TEST_F(Installing, InstallRepeatListUninstall) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "' '" + Path("song.wav") + "'"), 0) << err_;
  EXPECT_NE(out_.find("installed beach (\"Beach\", 1 picture, 1 song)"), std::string::npos) << out_;
  EXPECT_NE(out_.find(Link("beach") + " /s"), std::string::npos) << out_;
  EXPECT_NE(out_.find("glimmerkit uninstall beach"), std::string::npos) << out_;
  EXPECT_EQ(Read(Folder("beach") + "/beach.DAT"), Read(Path("beach.DAT")));
  EXPECT_EQ(Read(Folder("beach") + "/juk00001.wav"), "RIFF song");
  EXPECT_EQ(fs::read_symlink(Link("beach")), Engine());
  std::vector<std::string> installed = Tree();

  // Again: nothing changes, not even the files' identity.
  struct stat before, after;
  ASSERT_EQ(stat((Folder("beach") + "/beach.DAT").c_str(), &before), 0);
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "' '" + Path("song.wav") + "'"), 0) << err_;
  EXPECT_NE(out_.find("beach is installed already; nothing changed"), std::string::npos) << out_;
  ASSERT_EQ(stat((Folder("beach") + "/beach.DAT").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Tree(), installed);

  ASSERT_EQ(Install("--name sea '" + Path("other.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Run("list"), 0) << err_;
  EXPECT_NE(out_.find("beach                \"Beach\", 1 picture, 1 song; " + Link("beach")), std::string::npos)
      << out_;
  EXPECT_NE(out_.find("sea                  \"Other\", 1 picture, 0 songs; " + Link("sea")), std::string::npos) << out_;

  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_NE(out_.find("removed beach"), std::string::npos) << out_;
  EXPECT_FALSE(fs::exists(Folder("beach")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Link("beach"))));
  EXPECT_TRUE(fs::exists(Folder("sea")));
  EXPECT_EQ(Uninstall("beach"), 1);
  EXPECT_NE(err_.find("no saver named beach is installed"), std::string::npos) << err_;
  ASSERT_EQ(Uninstall("sea"), 0) << err_;
  ASSERT_EQ(Run("list"), 0) << err_;
  EXPECT_NE(out_.find("no savers installed"), std::string::npos) << out_;
}

struct Refused {
  const char* name;
  std::string arguments;  // behind "install --saver ENGINE"
  int code;
  std::string message;
};

// Whatever is refused leaves the home and the data root as they were.
TEST_F(Installing, RefusalsLeaveNothingBehind) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  std::vector<std::string> installed = Tree();
  std::string beach = Read(Folder("beach") + "/beach.DAT");
  Write(Path("file"), std::string("a plain file"));
  Write(Path("broken.DAT"), std::string(100, 'x'));
  // Songs that are no file to read, or larger than the saver plays: sparse,
  // so they cost nothing unless read.
  mkfifo(Path("fifo.mid").c_str(), 0600);
  symlink("/dev/zero", Path("zero.mid").c_str());
  symlink("/proc/self/pagemap", Path("endless.mid").c_str());
  const std::pair<const char*, uint64_t> sparse[] = {{"big.mid", platform::kMaxSongFileBytes + 1},
                                                     {"huge.mid", 1ull << 30}};
  for (const auto& [file, size] : sparse) {
    Write(Path(file), std::string());
    ASSERT_EQ(truncate(Path(file).c_str(), static_cast<off_t>(size)), 0);
  }
  // A photograph whose first bytes read as a package's fields (a comment of
  // zeros ahead of the picture): no damage to report, and still no package.
  std::string photo = Picture("photo.jpg", 16, 16, 90);
  Write(Path("photo.jpg"), photo.substr(0, 2) + "\xFF\xFE\x1F\x42" + std::string(0x1F40, '\0') + photo.substr(2));
  // A package whose second picture is cut short.
  PackageContents damaged = Contents("Damaged", 40);
  damaged.pictures.push_back(std::vector<uint8_t>(damaged.pictures[0].begin(), damaged.pictures[0].begin() + 100));
  damaged.settings[0] = 2;
  Write(Path("damaged.DAT"), WritePackage(damaged));
  const Refused cases[] = {
      {"damaged package", "'" + Path("damaged.DAT") + "'", 1, "not a package the saver can show: picture 2"},
      {"a photograph", "'" + Path("photo.jpg") + "'", 1, "photo.jpg is not a package: it is a JPEG picture"},
      {"name clash", "--name beach '" + Path("other.DAT") + "'", 1, "a different saver named beach is installed"},
      {"parent folder", "--name .. '" + Path("other.DAT") + "'", 2, "does not start with a letter"},
      {"path", "--name a/b '" + Path("other.DAT") + "'", 2, "'a/b' holds '/'; a name takes only ASCII letters"},
      {"option-like", "--name=-rf '" + Path("other.DAT") + "'", 2, "does not start with a letter"},
      {"space", "--name 'my saver' '" + Path("other.DAT") + "'", 2, "'my saver' holds ' '; a name takes only"},
      // Letters past the Latin ones have no ASCII spelling: each is named.
      {"Cyrillic file name", "'" + Path("\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5.DAT") + "'", 2,
       "'\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5' holds '\xD0\xBC' '\xD0\xBE' '\xD1\x80' '\xD0\xB5'; a name takes only"},
      {"accented --name", "--name 'Stra\xC3\x9F" "e' '" + Path("other.DAT") + "'", 2,
       "'Stra\xC3\x9F" "e' holds '\xC3\x9F'"},
      {"too long", "--name " + std::string(65, 'a') + " '" + Path("other.DAT") + "'", 2, "longer than 64"},
      {"unwritable link folder", "--name sea --bin-dir '" + Path("file/bin") + "' '" + Path("other.DAT") + "'", 1,
       "cannot make"},
      {"too short for a package", "'" + Path("broken.DAT") + "'", 1, "broken.DAT is not a package: too short"},
      {"missing song", "'" + Path("other.DAT") + "' '" + Path("none.wav") + "'", 1, "cannot open"},
      // A folder is packed: one without photos installs nothing.
      {"folder without photos", "'" + Path("home") + "'", 1, "nothing installed"},
      {"song is a FIFO", "'" + Path("other.DAT") + "' '" + Path("fifo.mid") + "'", 1, "is not a regular file"},
      {"song links to /dev/zero", "'" + Path("other.DAT") + "' '" + Path("zero.mid") + "'", 1,
       "is not a regular file"},
      {"song above the limit", "'" + Path("other.DAT") + "' '" + Path("big.mid") + "'", 1,
       std::to_string(platform::kMaxSongFileBytes + 1) + " bytes, more than the " +
           std::to_string(platform::kMaxSongFileBytes) + " a song may have"},
      {"song of 1 GiB", "'" + Path("other.DAT") + "' '" + Path("huge.mid") + "'", 1, "1073741824 bytes, more than"},
      // A file of /proc claims no size and never ends: the limit holds while reading.
      {"song that never ends", "'" + Path("other.DAT") + "' '" + Path("endless.mid") + "'", 1,
       "more than the " + std::to_string(platform::kMaxSongFileBytes) + " a song may have"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Install(c.arguments), c.code);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(Tree(), installed);
    EXPECT_EQ(Read(Folder("beach") + "/beach.DAT"), beach);
  }
  // A data root that cannot be made.
  environment_ = "HOME='" + Path("home") + "' GLIMMER_WINDOWS_DIR='" + Path("file/root") + "' ";
  EXPECT_EQ(Install("--name sea '" + Path("other.DAT") + "'"), 1);
  EXPECT_NE(err_.find("cannot make"), std::string::npos) << err_;
  EXPECT_EQ(Tree(), installed);
  // A fresh data root whose link cannot be made: the folders made for it go too.
  environment_ = "HOME='" + Path("home") + "' GLIMMER_WINDOWS_DIR='" + Path("fresh/root") + "' ";
  EXPECT_EQ(Install("--name sea --bin-dir '" + Path("file/bin") + "' '" + Path("other.DAT") + "'"), 1);
  EXPECT_FALSE(fs::exists(Path("fresh"))) << err_;
}

// A package file named in accented Latin letters installs under the name
// without their marks; its own name reads as given.
TEST_F(Installing, AccentedFileNamesLoseTheirMarks) {
  const struct {
    std::string file;  // as the file system holds it
    std::string saver;
  } cases[] = {
      {"\xC3\xA9t\xC3\xA9.DAT", "ete"},
      {"\xE9t\xE9_1252.DAT", "ete_1252"},  // a name in 1252 bytes
      {"Stra\xC3\x9F" "e_\xC3\x86r\xC3\xB8.dat", "Strasse_AEro"},
      {"\xC5\x92uvre-\xC5\xB8+\xC3\xBE.DAT", "OEuvre-Y+th"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saver);
    Write(Path(c.file), Package("\xC9t\xE9", 40));
    ASSERT_EQ(Install("'" + Path(c.file) + "'"), 0) << err_;
    EXPECT_NE(out_.find("installed " + c.saver + " (\"\xC3\x89t\xC3\xA9\""), std::string::npos) << out_;
    EXPECT_EQ(Read(Folder(c.saver) + "/" + c.saver + ".DAT"), Read(Path(c.file)));
    EXPECT_EQ(fs::read_symlink(Link(c.saver)), Engine());
  }
}

TEST_F(Installing, ForceReplacesADifferentSaver) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "' '" + Path("song.wav") + "'"), 0) << err_;
  fs::remove(Link("beach"));
  Write(Link("beach"), std::string("#!/bin/sh\n"));  // someone else's program
  EXPECT_EQ(Install("'" + Path("beach.DAT") + "' '" + Path("song.wav") + "'"), 1);
  EXPECT_NE(err_.find("is not a link to"), std::string::npos) << err_;
  ASSERT_EQ(Install("--force --name beach '" + Path("other.DAT") + "'"), 0) << err_;
  EXPECT_EQ(Read(Folder("beach") + "/beach.DAT"), Read(Path("other.DAT")));
  EXPECT_FALSE(fs::exists(Folder("beach") + "/juk00001.wav"));  // the folder is the new saver's alone
  EXPECT_EQ(fs::read_symlink(Link("beach")), Engine());
  for (const auto& entry : fs::directory_iterator(Path("root/vantrel/ssavers")))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(Installing, XscreensaverEntryOnceAndGoneAgain) {
  std::string file = Path("home/.xscreensaver");
  Write(file, std::string(kXscreensaverFile));
  std::string command = Link("beach") + " --root";
  std::string expected =
      WithEntry(kXscreensaverFile, "programs:", "\\\n  GL:\t\t\t\t" + command + "\t\t\t\t    \\n\\\n");
  for (int time = 0; time < 2; ++time) {
    ASSERT_EQ(Install("--xscreensaver '" + Path("beach.DAT") + "'"), 0) << err_;
    EXPECT_EQ(Read(file), expected) << "install " << time + 1;
    EXPECT_EQ(Read(file + ".glimmerkit-backup"), kXscreensaverFile);
    // Why xscreensaver-settings shows no description of it, in one line.
    EXPECT_NE(out_.find("description:   none in xscreensaver-settings: it reads descriptions only from "
                        "/usr/share/xscreensaver/config/beach.scr.xml, a system folder\n"),
              std::string::npos)
        << out_;
  }
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_NE(out_.find("its entry in"), std::string::npos) << out_;
  EXPECT_EQ(Read(file), kXscreensaverFile);

  // After xscreensaver's settings program rewrote the list, the entry is a
  // line among the others; that line goes.
  std::string rewritten = kXscreensaverFile;
  size_t noseguy = rewritten.find("  GL:\t\t\t\t\"Noseguy\"");
  rewritten.insert(noseguy, "  GL: \t\t\t\t" + command + "\t\t\t    \\n\\\n");
  Write(file, rewritten);
  ASSERT_EQ(Install("--xscreensaver '" + Path("beach.DAT") + "'"), 0) << err_;
  EXPECT_EQ(Read(file), rewritten) << "an entry is there already";
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_EQ(Read(file), kXscreensaverFile);

  // No settings file yet: one with the list alone.
  fs::remove(file);
  ASSERT_EQ(Install("--xscreensaver '" + Path("beach.DAT") + "'"), 0) << err_;
  EXPECT_EQ(Read(file), "programs:\\\n  GL:\t\t\t\t" + command + "\t\t\t\t    \\n\\\n\n");
}

// pack refuses an empty name; a package made elsewhere with one is shown
// and installed, and info and install say alike what it costs.
TEST_F(Installing, APackageWithoutANameIsNotedByInfoAndInstallAlike) {
  const std::pair<const char*, std::string> names[] = {
      {"empty", ""}, {"NUL first", std::string("\0name", 5)}, {"named", "Named"}};
  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what);
    Write(Path("unnamed.DAT"), Package(name, 50));
    bool noted = std::string(what) != "named";
    ASSERT_EQ(Run("info '" + Path("unnamed.DAT") + "'"), 0) << err_;
    EXPECT_EQ(out_.find("note: the name is empty: the saver's settings dialog shows this package as no package") !=
                  std::string::npos,
              noted)
        << out_;
    ASSERT_EQ(Install("--force '" + Path("unnamed.DAT") + "'"), 0) << err_;
    EXPECT_EQ(err_.find("note: the name is empty: the saver's settings dialog shows this package as no package") !=
                  std::string::npos,
              noted)
        << err_;
  }
}

}  // namespace
