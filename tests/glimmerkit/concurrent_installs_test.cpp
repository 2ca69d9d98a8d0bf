// Installs and uninstalls that run at the same time: of different savers,
// each keeps its entry in ~/.xscreensaver and the last gives the file back;
// of one saver, they take turns, and each looks at what is installed only
// in its turn, so the saver ends whole or gone, never half.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "glimmerkit/installing_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Uninstalling;

class AtOnce : public Uninstalling {
 protected:
  // Starts glimmerkit with `arguments` (quoted for the shell) and lets it run.
  test_support::Child Start(const std::string& arguments) {
    return test_support::StartChild("/bin/sh", {"-c", Command(arguments)});
  }
  test_support::Child StartInstall(const std::string& arguments) {
    return Start("install --saver '" + Engine() + "' " + arguments);
  }
  test_support::Child StartUninstall(const std::string& name) {
    return Start("uninstall --saver '" + Engine() + "' " + name);
  }
  static test_support::ChildRun Finish(const test_support::Child& child) {
    return test_support::WaitForChild(child, 120000);
  }

  // True once the process `pid` waits for a lock taken with flock(2):
  // /proc/locks lists a waiter behind "->".
  static bool WaitsForLock(int pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::string number, arrow, kind, advisory, access;
      long holder = 0;
      fields >> number >> arrow >> kind >> advisory >> access >> holder;
      if (arrow == "->" && kind == "FLOCK" && holder == pid) return true;
    }
    return false;
  }
  // Waits (a minute at most) until `pid` waits for a lock.
  static bool WaitUntilQueued(int pid) {
    for (int tries = 0; tries < 6000; ++tries) {
      if (WaitsForLock(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Holds the lock of the saver `name` as an install of it would.
  int HoldSaverLock(const std::string& name) {
    fs::create_directories(Path("root/vantrel/ssavers"));
    int fd = open(Path("root/vantrel/ssavers/." + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX), 0);
    return fd;
  }
  // Lets go of it as an install does: the file goes first.
  void ReleaseSaverLock(const std::string& name, int fd) {
    unlink(Path("root/vantrel/ssavers/." + name + ".lock").c_str());
    close(fd);
  }

  // Whether the saver's folder, its link and its entry are there, as a word.
  std::string State(const std::string& name) {
    bool folder = fs::exists(Folder(name) + "/" + name + ".DAT");
    bool link = fs::exists(fs::symlink_status(Link(name)));
    bool entry = Read(Path("home/.xscreensaver")).find(Link(name) + " --root") != std::string::npos;
    if (folder && link && entry) return "installed";
    if (!folder && !link && !entry) return "removed";
    return std::string("half: folder ") + (folder ? "there" : "gone") + ", link " + (link ? "there" : "gone") +
           ", entry " + (entry ? "there" : "gone");
  }
};

// Ten installs of different savers at once, then ten uninstalls at once:
// every entry is kept while its saver is installed, and the file comes back
// as it was, from every kind of home.
TEST_F(AtOnce, TenSaversComeAndGoTogetherKeepingEveryEntry) {
  constexpr int kSavers = 10;
  const Kind kinds[] = {Kind::kNone, Kind::kOwn, Kind::kEmpty, Kind::kLinked};
  for (Kind kind : kinds) {
    SCOPED_TRACE(KindName(kind));
    MakeHome(kind);
    const std::map<std::string, std::string> before = Home();
    std::vector<test_support::Child> children;
    for (int i = 0; i < kSavers; ++i) {
      std::string options = i == 3 ? "--xscreensaver --select" : "--xscreensaver";
      children.push_back(StartInstall(options + " --name s" + std::to_string(i) + " '" + Path("beach.DAT") + "'"));
    }
    for (const test_support::Child& child : children) {
      test_support::ChildRun run = Finish(child);
      EXPECT_EQ(run.exitStatus, 0) << run.errors;
    }
    std::string text = Read(Path("home/.xscreensaver"));
    for (int i = 0; i < kSavers; ++i)
      EXPECT_NE(text.find(Link("s" + std::to_string(i)) + " --root"), std::string::npos) << "s" << i << " in\n"
                                                                                           << text;
    children.clear();
    for (int i = 0; i < kSavers; ++i) children.push_back(StartUninstall("s" + std::to_string(i)));
    for (const test_support::Child& child : children) {
      test_support::ChildRun run = Finish(child);
      EXPECT_EQ(run.exitStatus, 0) << run.errors;
    }
    EXPECT_EQ(Home(), before);
  }
}

// An install and an uninstall of one saver queued behind its lock: whichever
// goes second finds what the first left, so the saver ends whole or gone.
TEST_F(AtOnce, AnUninstallQueuedBehindAnInstallEndsWithAWholeSaverOrNone) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    int lock = HoldSaverLock("beach");
    test_support::Child install = StartInstall("--xscreensaver '" + Path("beach.DAT") + "'");
    ASSERT_TRUE(WaitUntilQueued(install.pid));
    test_support::Child uninstall = StartUninstall("beach");
    ASSERT_TRUE(WaitUntilQueued(uninstall.pid));
    close(lock);  // the file stays: the first in the queue, the install, goes first most often
    test_support::ChildRun installed = Finish(install), uninstalled = Finish(uninstall);
    EXPECT_EQ(installed.exitStatus, 0) << installed.errors;
    std::string state = State("beach");
    if (uninstalled.exitStatus == 0) {
      EXPECT_EQ(state, "removed") << uninstalled.output;
    } else {
      // It went first, and found nothing to remove.
      EXPECT_EQ(uninstalled.exitStatus, 1);
      EXPECT_NE(uninstalled.errors.find("no saver named beach is installed"), std::string::npos)
          << uninstalled.errors;
      EXPECT_EQ(state, "installed");
      ASSERT_EQ(Uninstall("beach"), 0) << err_;
    }
  }
}

// Two uninstalls of one saver queued behind its lock: one removes it, the
// other says there is none, and no failure is reported as a success.
TEST_F(AtOnce, TwoQueuedUninstallsRemoveTheSaverOnce) {
  ASSERT_EQ(Install("--xscreensaver '" + Path("beach.DAT") + "'"), 0) << err_;
  int lock = HoldSaverLock("beach");
  test_support::Child first = StartUninstall("beach");
  ASSERT_TRUE(WaitUntilQueued(first.pid));
  test_support::Child second = StartUninstall("beach");
  ASSERT_TRUE(WaitUntilQueued(second.pid));
  ReleaseSaverLock("beach", lock);
  test_support::ChildRun runs[2] = {Finish(first), Finish(second)};
  EXPECT_EQ(State("beach"), "removed");
  EXPECT_EQ((runs[0].exitStatus == 0) + (runs[1].exitStatus == 0), 1)
      << runs[0].errors << "\n" << runs[1].errors;
  for (const test_support::ChildRun& run : runs) {
    if (run.exitStatus == 0) {
      EXPECT_NE(run.output.find("removed beach"), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_NE(run.errors.find("no saver named beach is installed"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(run.errors.find("Success"), std::string::npos) << run.errors;
  }
}

// Updates of a saver from its folder, at once with each other or with its
// uninstall: each packs on its own and replaces the saver in its turn, so
// the saver ends whole, and an uninstall that came first is not undone.
TEST_F(AtOnce, UpdatesTakeTurnsAndNeverBringBackAnUninstalledSaver) {
  auto photos = [this](int first, int count) {
    fs::create_directories(Path("photos"));
    for (int i = first; i < first + count; ++i) {
      JpegPicture picture;
      picture.width = picture.height = 16;
      picture.samples.assign(16 * 16 * 3, uint8_t(10 * i));
      Write(Path("photos/" + std::to_string(100 + i) + ".jpg"), EncodeJpeg(picture));
    }
  };
  photos(1, 8);
  ASSERT_EQ(Install("'" + Path("photos") + "'"), 0) << err_;
  photos(9, 5);

  // Both have packed and wait for the saver's lock.
  int held = HoldSaverLock("photos");
  test_support::Child first = Start("update photos");
  test_support::Child second = Start("update photos");
  ASSERT_TRUE(WaitUntilQueued(first.pid));
  ASSERT_TRUE(WaitUntilQueued(second.pid));
  ReleaseSaverLock("photos", held);
  test_support::ChildRun one = Finish(first), two = Finish(second);
  EXPECT_EQ(one.exitStatus, 0) << one.errors;
  EXPECT_EQ(two.exitStatus, 0) << two.errors;
  ASSERT_EQ(Run("list"), 0) << err_;
  EXPECT_NE(out_.find("13 pictures in 3 packages, 0 songs"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("damaged"), std::string::npos) << out_;

  // An update and an uninstall: in either order, the saver ends gone.
  photos(14, 1);
  held = HoldSaverLock("photos");
  test_support::Child update = Start("update photos");
  ASSERT_TRUE(WaitUntilQueued(update.pid));
  test_support::Child uninstall = StartUninstall("photos");
  ASSERT_TRUE(WaitUntilQueued(uninstall.pid));
  ReleaseSaverLock("photos", held);
  test_support::ChildRun updated = Finish(update), uninstalled = Finish(uninstall);
  EXPECT_EQ(uninstalled.exitStatus, 0) << uninstalled.errors;
  if (updated.exitStatus != 0) {
    EXPECT_NE(updated.errors.find("photos was uninstalled while its photos were packed"), std::string::npos)
        << updated.errors;
  }
  EXPECT_FALSE(fs::exists(Folder("photos")));
  EXPECT_FALSE(fs::exists(Folder("photos") + "/photos.DAT"));
}

}  // namespace
