// What an install cut off leaves, installs of one saver at the same time,
// and a link that leads nowhere: the next install clears the leftovers (and
// only its own, following no link), concurrent installs all end with one
// whole saver, and list says a broken link is broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "glimmerkit/installing_fixture.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Installing;

TEST_F(Installing, TheNextInstallClearsWhatOneCutOffLeft) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  const std::string savers = Path("root/vantrel/ssavers/");
  // Outside the data root, reached only by following a link.
  fs::create_directory(Path("outside"));
  Write(Path("outside/keep"), std::string("keep me"));
  // A staging folder and a folder moved aside, as a killed install leaves
  // them, with a link out and a folder inside.
  fs::create_directories(savers + ".beach.install-Ab12Cd/deeper");
  Write(savers + ".beach.install-Ab12Cd/beach.DAT", std::string(1 << 20, 'x'));
  fs::create_symlink(Path("outside"), savers + ".beach.install-Ab12Cd/out");
  fs::create_symlink(Path("outside/keep"), savers + ".beach.install-Ab12Cd/deeper/keep");
  fs::create_directory(savers + ".beach.replaced-Zz99Yy");
  Write(savers + ".beach.replaced-Zz99Yy/beach.DAT", std::string("an older saver"));
  // Not leftovers of beach: another saver's, a name of another shape, a link.
  const std::vector<std::string> others = {".other.install-Ab12Cd", ".beach.install-x", ".beach.install-LinkUp"};
  fs::create_directory(savers + others[0]);
  fs::create_directory(savers + others[1]);
  fs::create_directory_symlink(Path("outside"), savers + others[2]);

  ASSERT_EQ(Install("--force --name beach '" + Path("other.DAT") + "'"), 0) << err_;
  EXPECT_NE(err_.find("cleared 2 folders an install of beach that was cut off left"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(fs::symlink_status(savers + ".beach.install-Ab12Cd")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(savers + ".beach.replaced-Zz99Yy")));
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(fs::symlink_status(savers + other))) << other;
  EXPECT_EQ(Read(Path("outside/keep")), "keep me");
  EXPECT_EQ(Read(Folder("beach") + "/beach.DAT"), Read(Path("other.DAT")));

  // Cut off between moving the old saver aside and putting the new one in
  // place: the old one comes back.
  fs::rename(Folder("beach"), savers + ".beach.replaced-Qq11Rr");
  ASSERT_EQ(Install("--name beach '" + Path("other.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("beach is installed already; nothing changed"), std::string::npos) << out_;
  EXPECT_FALSE(fs::exists(savers + ".beach.replaced-Qq11Rr"));
  EXPECT_EQ(Read(Folder("beach") + "/beach.DAT"), Read(Path("other.DAT")));
}

TEST_F(Installing, InstallsOfOneSaverAtOnceEndWithOneWholeSaver) {
  // A song large enough for the two installs' work to overlap.
  Write(Path("long.wav"), std::string(4 << 20, 's'));
  const std::string packages[2] = {Path("beach.DAT"), Path("other.DAT")};
  for (int pair = 0; pair < 10; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair + 1));
    auto install = [&](const std::string& package) {
      return test_support::RunShell(Command("install --force --saver '" + Engine() + "' --name sea '" + package +
                                            "' '" + Path("long.wav") + "'"));
    };
    test_support::ChildRun runs[2];
    std::thread second([&] { runs[1] = install(packages[1]); });
    runs[0] = install(packages[0]);
    second.join();
    for (const test_support::ChildRun& run : runs) EXPECT_EQ(run.exitStatus, 0) << run.errors;
    std::string package = Read(Folder("sea") + "/sea.DAT");
    EXPECT_TRUE(package == Read(packages[0]) || package == Read(packages[1]));
    EXPECT_EQ(Read(Folder("sea") + "/juk00001.wav").size(), 4u << 20);
    EXPECT_EQ(fs::read_symlink(Link("sea")), Engine());
    for (const auto& entry : fs::directory_iterator(Path("root/vantrel/ssavers")))
      EXPECT_EQ(entry.path().filename(), "sea");
  }
}

TEST_F(Installing, ListSaysABrokenLinkIsBroken) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Install("--name sea '" + Path("other.DAT") + "'"), 0) << err_;
  fs::remove(Link("beach"));
  fs::create_symlink(Path("gone/glimmer-saver"), Link("beach"));
  ASSERT_EQ(Run("list"), 0) << err_;
  EXPECT_NE(out_.find("1 picture, 0 songs; " + Link("beach") + " is broken: " + Path("gone/glimmer-saver") +
                      " is missing\n"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("1 picture, 0 songs; " + Link("sea") + "\n"), std::string::npos) << out_;
}

}  // namespace
