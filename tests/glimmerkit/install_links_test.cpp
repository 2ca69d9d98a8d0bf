// The links around an installed saver: what uninstall does with a NAME.scr
// that is or is not a link to the engine, what install does over one, and a
// ~/.xscreensaver kept as a link (by a dotfile manager) edited through it,
// whatever the key of its list of programs is called.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "glimmerkit/installing_fixture.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Installing;
using glimmerkit_test::kXscreensaverFile;
using glimmerkit_test::WithEntry;

// What stands at NAME.scr before the command.
enum class AtLink { kInstalled, kOtherProgram, kMovedEngine, kPlainFile };

// One row of the table below: what stands at NAME.scr, the command run, its exit code, text
// expected in stdout or stderr, and whether the link and the folder survive.
struct LinkCase {
  const char* name;
  bool installed;  // the saver's folder is there
  AtLink at;
  std::string command;  // "uninstall ..." or "install ...", the engine given
  int code;
  std::string says;
  bool linkStays;    // NAME.scr as it was
  bool folderStays;  // the saver's folder
};

TEST_F(Installing, OnlyLinksToTheEngineAreTheSaversOwn) {
  Write(Path("xeyes"), std::string("#!/bin/sh\n"));
  // Most commands name the engine with --saver; rows built from bare "uninstall beach" run without
  // it, and the row whose link leads to a missing engine still expects success that way.
  const std::string engine = " --saver '" + Engine() + "' ";
  const std::string uninstall = "uninstall" + engine, install = "install" + engine + "'" + Path("beach.DAT") + "' ";
  // In the forced plain-file row, uninstall removes the folder but keeps the file, and says ": not
  // a link".
  const LinkCase cases[] = {
      {"the engine's link", true, AtLink::kInstalled, uninstall + "beach", 0, "removed beach", false, false},
      {"another program's link", true, AtLink::kOtherProgram, uninstall + "beach", 1,
       "links to " + Path("xeyes") + ", not to the saver engine; nothing removed", true, true},
      {"another program's link, forced", true, AtLink::kOtherProgram, uninstall + "--force beach", 0,
       "removed beach", false, false},
      {"another program's link, no saver", false, AtLink::kOtherProgram, "uninstall beach", 1,
       "not to the saver engine", true, false},
      {"a link to an engine since moved", true, AtLink::kMovedEngine, "uninstall beach", 0, "removed beach", false,
       false},
      {"a plain file", true, AtLink::kPlainFile, uninstall + "beach", 1, "is not a link to the saver engine", true,
       true},
      {"a plain file, forced", true, AtLink::kPlainFile, uninstall + "-f beach", 0, ": not a link", true, false},
      {"install over another program's link", false, AtLink::kOtherProgram, install, 1, "(--force replaces it)", true,
       false},
      {"install over a link to an engine since moved", false, AtLink::kMovedEngine, install, 0, "installed beach",
       false, true},
  };
  // Each row starts from nothing: folder and link are removed, and the saver is installed only
  // when the row asks for it.
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder("beach"));
    fs::remove(Link("beach"));
    if (c.installed) {
      ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
    }
    // Install may or may not have made NAME.scr, so its folder is ensured and the link removed
    // again; only the row's own kind of file stands there.
    fs::create_directories(fs::path(Link("beach")).parent_path());
    fs::remove(Link("beach"));
    if (c.at == AtLink::kOtherProgram) fs::create_symlink(Path("xeyes"), Link("beach"));
    if (c.at == AtLink::kMovedEngine) fs::create_symlink(Path("gone/glimmer-saver"), Link("beach"));
    if (c.at == AtLink::kPlainFile) Write(Link("beach"), std::string("someone's script"));
    if (c.at == AtLink::kInstalled) fs::create_symlink(Engine(), Link("beach"));
    // Records the link's target, or the plain file's contents, so linkStays can be checked against
    // it.
    std::string before = fs::is_symlink(fs::symlink_status(Link("beach"))) ? fs::read_symlink(Link("beach")).string()
                                                                             : Read(Link("beach"));

    EXPECT_EQ(Run(c.command), c.code) << err_;
    EXPECT_NE((out_ + err_).find(c.says), std::string::npos) << out_ << err_;
    bool there = fs::exists(fs::symlink_status(Link("beach")));
    if (c.linkStays) {
      ASSERT_TRUE(there);
      EXPECT_EQ(fs::is_symlink(fs::symlink_status(Link("beach"))) ? fs::read_symlink(Link("beach")).string()
                                                                   : Read(Link("beach")),
                before);
    } else if (c.command.rfind("install", 0) == 0) {
      EXPECT_EQ(fs::read_symlink(Link("beach")), Engine());
    } else {
      // Any other row whose link does not stay is an uninstall that must have removed it.
      EXPECT_FALSE(there);
    }
    EXPECT_EQ(fs::exists(Folder("beach")), c.folderStays);
    // No command may write through a foreign link into the program it leads to.
    EXPECT_EQ(Read(Path("xeyes")), "#!/bin/sh\n");
  }
}

struct LinkedSettings {
  const char* name;
  const char* target;  // what ~/.xscreensaver links to
  const char* file;    // the file that link leads to, below home
  bool there;          // that file is there before the install
};

TEST_F(Installing, ASymlinkedXscreensaverFileIsEditedThroughItsLink) {
  fs::create_directories(Path("home/dotfiles"));
  const std::string entry = "\\\n  GL:\t\t\t\t" + Link("beach") + " --root\t\t\t\t    \\n\\\n";
  std::string installed = WithEntry(kXscreensaverFile, "programs:", entry);
  const LinkedSettings cases[] = {
      {"a relative link", "dotfiles/xss", "dotfiles/xss", true},
      {"an absolute link", nullptr, "dotfiles/xss", true},
      {"a link to a link", "dotfiles/hop", "dotfiles/xss", true},
      {"a link to a file not made yet", "dotfiles/new", "dotfiles/new", false},
  };
  for (const LinkedSettings& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = Path("home/.xscreensaver"), file = Path(std::string("home/") + c.file);
    // Every file a row can leave, the backup among them, is removed first, so nothing from one row
    // helps the next.
    for (const char* stale : {"home/.xscreensaver", "home/.xscreensaver.glimmerkit-backup", "home/dotfiles/hop",
                              "home/dotfiles/xss", "home/dotfiles/new"})
      fs::remove(Path(stale));
    std::string target = c.target != nullptr ? c.target : file;
    fs::create_symlink(target, link);
    // hop is a relative link to xss inside dotfiles, so .xscreensaver leads to dotfiles/hop and
    // then to dotfiles/xss.
    if (std::string(c.name) == "a link to a link") fs::create_symlink("xss", Path("home/dotfiles/hop"));
    // Left unwritten in the last row, so the install has to create the target file; it then holds
    // only the programs key and the entry.
    if (c.there) Write(file, std::string(kXscreensaverFile));

    ASSERT_EQ(Install("--xscreensaver '" + Path("beach.DAT") + "'"), 0) << err_;
    // The link itself must survive as a link with its target unchanged; the edit lands in the file
    // it leads to.
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(Read(file), c.there ? installed : "programs:" + entry + "\n");
    if (c.there) {
      // The backup is named after the link, not the file, and holds the contents from before the
      // install.
      EXPECT_EQ(Read(link + ".glimmerkit-backup"), kXscreensaverFile);
    }

    ASSERT_EQ(Uninstall("beach"), 0) << err_;
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), target);
    // A file that the install created is not checked after uninstall.
    if (c.there) {
      EXPECT_EQ(Read(file), kXscreensaverFile);
    }
  }
}

// xscreensaver reads its settings as X resources: the list's key may be
// written with a resource path, and with blanks before the colon.
TEST_F(Installing, TheProgramsListIsFoundWhateverItsKeyAndGivenBackByteForByte) {
  const std::string file = Path("home/.xscreensaver");
  const std::string entry = "\\\n  GL:\t\t\t\t" + Link("beach") + " --root\t\t\t\t    \\n\\\n";
  // Covers a bare key, keys with a wildcard and a class resource path, and a blank before the
  // colon.
  for (const char* key : {"programs:", "*programs:", "XScreenSaver.programs:", "xscreensaver*programs :"}) {
    SCOPED_TRACE(key);
    std::string original = kXscreensaverFile;
    // Only the first "programs:" in the sample is rewritten to this row's key.
    original.replace(original.find("programs:"), strlen("programs:"), key);
    // WithEntry receives the key as written, so it finds the same place the program must find.
    std::string installed = WithEntry(original, key, entry);
    Write(file, original);
    ASSERT_EQ(Install("--xscreensaver '" + Path("beach.DAT") + "'"), 0) << err_;
    EXPECT_EQ(Read(file), installed);
    ASSERT_EQ(Uninstall("beach"), 0) << err_;
    // Uninstall must give back the original byte for byte, whatever form the key had.
    EXPECT_EQ(Read(file), original);
  }
}

}  // namespace
