// Install then uninstall leaves the user's files as they were before the
// first install: ~/.xscreensaver byte for byte (missing, the user's own, a
// link to one; installed once or twice, chosen as the saver shown or not),
// no backup left behind, and the saver's key gone from the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "glimmerkit/installing_fixture.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Uninstalling;
using glimmerkit_test::kXscreensaverFile;

struct TraceCase {
  const char* name;
  const char* before;                 // what ~/.xscreensaver holds; null: there is none
  bool linked;                        // ~/.xscreensaver is a link to dotfiles/xscreensaver
  std::vector<std::string> installs;  // the options of each install, in turn
};

TEST_F(Uninstalling, LeavesTheUsersFilesAsBeforeTheFirstInstall) {
  const TraceCase cases[] = {
      {"no settings file", nullptr, false, {"--xscreensaver"}},
      {"no settings file, the saver chosen", nullptr, false, {"--xscreensaver --select"}},
      {"the user's file", kXscreensaverFile, false, {"--xscreensaver"}},
      {"the user's file, the saver chosen", kXscreensaverFile, false, {"--xscreensaver --select"}},
      {"a list without a choice", "programs:\t\\\n\t\tmaze -root\t\\n\\\n\n", false, {"--xscreensaver --select"}},
      {"an empty file", "", false, {"--xscreensaver --select"}},
      {"a linked file", kXscreensaverFile, true, {"--xscreensaver --select"}},
      {"installed twice", kXscreensaverFile, false, {"--xscreensaver", "--xscreensaver --select"}},
      {"installed twice, chosen first", kXscreensaverFile, false, {"--xscreensaver --select", "--xscreensaver"}},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("home"));
    fs::create_directories(Path("home/dotfiles"));
    const std::string link = Path("home/.xscreensaver");
    std::string file = link;
    if (c.linked) {
      fs::create_symlink("dotfiles/xscreensaver", link);
      file = Path("home/dotfiles/xscreensaver");
    }
    if (c.before != nullptr) Write(file, std::string(c.before));
    const std::map<std::string, std::string> before = Home();

    for (const std::string& options : c.installs) {
      ASSERT_EQ(Install(options + " '" + Path("beach.DAT") + "'"), 0) << err_;
      // The backup, when there is one, is the file before the first install.
      if (c.before != nullptr) {
        EXPECT_EQ(Read(link + ".glimmerkit-backup"), c.before) << options;
      }
      EXPECT_NE(Read(file).find(Link("beach") + " --root"), std::string::npos) << options;
    }
    if (c.installs.back().find("--select") != std::string::npos) {
      EXPECT_NE(Read(file).find("mode:\t\tone\n"), std::string::npos) << Read(file);
      EXPECT_NE(Read(file).find("selected:\t0\n"), std::string::npos) << Read(file);
    }
    ASSERT_EQ(Uninstall("beach"), 0) << err_;
    EXPECT_EQ(Home(), before);
  }
}

// Several savers come and go in every order, each chosen as the one shown or
// not: once the last is gone, ~/.xscreensaver is byte for byte what it was
// (or absent), its mode too, and nothing glimmerkit kept is left. On the way,
// the file lists every saver installed and no other.
TEST_F(Uninstalling, EveryOrderOfSeveralSaversGivesTheFileBack) {
  // "+a*": install a with --select, "+a": install a, "-a": uninstall a.
  const char* const orders[] = {
      "+a* +b -a -b",          "+a +b* -a -b",          "+a* +b* -a -b",        "+a* +b* -b -a",
      "+a +b -b -a",           "+a* -a +b -b",          "+a +b +a* -b -a",      "+a* +b -a +c* -b -c",
      "+a +b* +c -b -c -a",    "+a* +b* +c* -b -a -c",  "+a* +b* +c* -c -b -a", "+a +b +c* -a -c -b",
  };
  const Kind kinds[] = {Kind::kNone, Kind::kOwn, Kind::kEmpty, Kind::kLinked};
  for (Kind kind : kinds) {
    for (const char* order : orders) {
      SCOPED_TRACE(std::string(KindName(kind)) + ": " + order);
      MakeHome(kind);
      const std::map<std::string, std::string> before = Home();
      std::set<std::string> installed;
      std::stringstream steps(order);
      for (std::string step; steps >> step;) {
        std::string name = step.substr(1, 1);
        if (step[0] == '+') {
          std::string options = step.size() > 2 ? "--xscreensaver --select" : "--xscreensaver";
          ASSERT_EQ(Install(options + " --name " + name + " '" + Path("beach.DAT") + "'"), 0) << step << err_;
          installed.insert(name);
        } else {
          ASSERT_EQ(Uninstall(name), 0) << step << err_;
          installed.erase(name);
        }
        std::string text = Read(Path("home/.xscreensaver"));
        for (const char* saver : {"a", "b", "c"})
          EXPECT_EQ(text.find(Link(saver) + " --root") != std::string::npos, installed.count(saver) == 1)
              << "after " << step << ", " << saver << " in\n" << text;
      }
      EXPECT_EQ(Home(), before);
    }
  }
}

// Two savers in the list: the one chosen goes, and the choice the file had
// comes back, still naming the program it named.
TEST_F(Uninstalling, TheChoiceComesBackPastTheSaversStillListed) {
  const std::string file = Path("home/.xscreensaver");
  const std::string original =
      "mode:\t\trandom\nselected:\t1\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\t\tnoseguy -root\t\\n\\\n\n";
  Write(file, original);
  ASSERT_EQ(Install("--xscreensaver --select '" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Install("--xscreensaver --name sea '" + Path("other.DAT") + "'"), 0) << err_;
  EXPECT_NE(Read(file).find("selected:\t1\n"), std::string::npos) << "beach, behind sea\n" << Read(file);
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  // noseguy, behind sea now.
  EXPECT_NE(Read(file).find("mode:\t\trandom\nselected:\t2\n"), std::string::npos) << Read(file);
  ASSERT_EQ(Uninstall("sea"), 0) << err_;
  EXPECT_EQ(Read(file), original);
  EXPECT_FALSE(fs::exists(file + ".glimmerkit-backup"));
}

// The saver keeps its Sound choice under its package's name; uninstall
// deletes that key, and the maker's keys above it once no saver is left
// there, and nothing of another saver's.
TEST_F(Uninstalling, DeletesTheSaversSettingsKey) {
  const std::string beach =
      "[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit\\Beach]\n"
      "\"Sound\"=dword:00000000\n\n";
  const std::string other =
      "[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit\\Other]\n"
      "\"Sound\"=dword:00000001\n";
  const std::string makers =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Vantrel]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit]\n\n";
  Write(Path("user.reg"), makers + beach + other + "\n");
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_NE(out_.find("its settings"), std::string::npos) << out_;
  std::string left = Read(Path("user.reg"));
  EXPECT_EQ(left.find("\\Beach]"), std::string::npos) << left;
  EXPECT_NE(left.find(other), std::string::npos) << left;

  // The last saver's key: the maker's keys go with it.
  ASSERT_EQ(Install("--name sea '" + Path("other.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Uninstall("sea"), 0) << err_;
  left = Read(Path("user.reg"));
  EXPECT_EQ(left.find("Vantrel"), std::string::npos) << left;
  EXPECT_NE(left.find("REGEDIT4"), std::string::npos) << left;

  // No key: the settings file is not touched, nor made.
  fs::remove(Path("user.reg"));
  fs::remove(Path("user.reg.lock"));
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_EQ(out_.find("its settings"), std::string::npos) << out_;
  EXPECT_FALSE(fs::exists(Path("user.reg")));
  EXPECT_FALSE(fs::exists(Path("user.reg.lock")));
}

}  // namespace
