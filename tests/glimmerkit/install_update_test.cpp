// A saver installed from a folder of photos: install packs the folder and
// remembers it with pack's options; update packs it again and replaces the
// saver as the same saver, or leaves it untouched when the folder cannot be
// packed; set chooses how the photo set is shown.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "glimmerkit/installing_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Uninstalling;

class InstallingAFolder : public Uninstalling {
 protected:
  // Photos photos/NN.jpg, numbered from `first`, each of its own shade.
  void AddPhotos(int first, int count) {
    fs::create_directories(Path("photos"));
    for (int i = first; i < first + count; ++i) {
      char name[32];
      snprintf(name, sizeof name, "photos/%02d.jpg", i);
      Picture(name, 16, 16, uint8_t(10 * i));
    }
  }
  // The line list prints for the saver `name`.
  std::string Listed(const std::string& name) {
    EXPECT_EQ(Run("list"), 0) << err_;
    size_t at = out_.find(name + " ");
    return at == std::string::npos ? "" : out_.substr(at, out_.find('\n', at) - at);
  }
};

TEST_F(InstallingAFolder, UpdatePacksTheFolderAgainAsTheSameSaver) {
  AddPhotos(1, 8);
  Write(Path("song.wav"), std::string("RIFF song"));
  // Pack's options behind "--" are remembered; a relative path among them
  // is taken from where install ran.
  Write(Path("about.txt"), std::string("Our trip"));
  std::string environment = environment_;
  environment_ = "cd '" + folder_ + "' && " + environment;
  ASSERT_EQ(Install("'" + Path("photos") + "' '" + Path("song.wav") +
                    "' --name trip -- --banner 'Summer 2026' --description-file about.txt --fit pad"),
            0)
      << err_;
  environment_ = environment;
  EXPECT_NE(out_.find("installed trip (\"trip\", 8 pictures in 2 packages, 1 song)"), std::string::npos) << out_;
  EXPECT_NE(out_.find("glimmerkit update trip packs it again"), std::string::npos) << out_;
  EXPECT_NE(Listed("trip").find("8 pictures in 2 packages, 1 song"), std::string::npos) << out_;

  AddPhotos(9, 5);
  std::string song = Read(Folder("trip") + "/juk00001.wav");
  // Updated from another folder: the options' relative path still holds.
  ASSERT_EQ(Run("update trip"), 0) << err_;
  EXPECT_NE(out_.find("updated trip"), std::string::npos) << out_;
  EXPECT_NE(Listed("trip").find("13 pictures in 3 packages, 1 song"), std::string::npos) << out_;
  EXPECT_EQ(Read(Folder("trip") + "/juk00001.wav"), song);
  // The options held: the banner and the description are the package's.
  ASSERT_EQ(Run("info '" + Folder("trip") + "/trip.set/003.DAT'"), 0) << err_;
  EXPECT_NE(out_.find("Summer 2026"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Our trip"), std::string::npos) << out_;

  // Nothing new: nothing changes.
  std::vector<std::string> installed = Tree();
  ASSERT_EQ(Run("update trip"), 0) << err_;
  EXPECT_NE(out_.find("trip is installed already; nothing changed"), std::string::npos) << out_;
  EXPECT_EQ(Tree(), installed);

  // The record goes with the saver.
  ASSERT_EQ(Uninstall("trip"), 0) << err_;
  EXPECT_FALSE(fs::exists(Folder("trip")));
  EXPECT_NE(Run("update trip"), 0);
  EXPECT_NE(err_.find("no saver named trip is installed"), std::string::npos) << err_;
}

TEST_F(InstallingAFolder, AFolderThatCannotBePackedLeavesTheSaverUntouched) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& photos);
    const char* says;
  };
  const Case cases[] = {
      {"gone", [](const std::string& photos) { fs::remove_all(photos); }, "is gone"},
      {"emptied",
       [](const std::string& photos) {
         fs::remove_all(photos);
         fs::create_directory(photos);
       },
       "is empty"},
      {"a file now",
       [](const std::string& photos) {
         fs::remove_all(photos);
         std::ofstream(photos) << "x";
       },
       "is not a folder"},
      {"no photos left",
       [](const std::string& photos) {
         fs::remove_all(photos);
         fs::create_directory(photos);
         std::ofstream(photos + "/notes.txt") << "x";
       },
       "could not be packed"},
      {"a damaged photo",
       [](const std::string& photos) { std::ofstream(photos + "/05.jpg", std::ios::trunc) << "not a jpeg"; },
       "could not be packed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Path("photos"));
    AddPhotos(1, 8);
    ASSERT_EQ(Install("'" + Path("photos") + "' --name trip --force"), 0) << err_;
    std::vector<std::string> installed = Tree();
    std::string package = Read(Folder("trip") + "/trip.DAT");
    c.spoil(Path("photos"));
    EXPECT_EQ(Run("update trip"), 1);
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_NE(err_.find(Path("photos")), std::string::npos) << err_;
    EXPECT_NE(err_.find("trip left as it was"), std::string::npos) << err_;
    EXPECT_EQ(Tree(), installed);
    EXPECT_EQ(Read(Folder("trip") + "/trip.DAT"), package);
  }
  // A folder that cannot be read, where permissions hold (not for root).
  if (geteuid() != 0) {
    fs::remove_all(Path("photos"));
    AddPhotos(1, 8);
    ASSERT_EQ(Install("'" + Path("photos") + "' --name trip --force"), 0) << err_;
    chmod(Path("photos").c_str(), 0);
    EXPECT_EQ(Run("update trip"), 1);
    chmod(Path("photos").c_str(), 0755);
    EXPECT_NE(err_.find("cannot read the photos' folder " + Path("photos")), std::string::npos) << err_;
  }
}

TEST_F(InstallingAFolder, OnlyASaverFromAFolderUpdatesAndPackOptionsGoWithAFolder) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  EXPECT_EQ(Run("update beach"), 1);
  EXPECT_NE(err_.find("beach was not installed from a folder of photos"), std::string::npos) << err_;
  EXPECT_EQ(Install("'" + Path("beach.DAT") + "' -- --fit pad"), 2);
  EXPECT_NE(err_.find("options behind -- are pack's, for a folder of photos"), std::string::npos) << err_;
  // A pack option that is wrong installs nothing.
  AddPhotos(1, 3);
  std::vector<std::string> before = Tree();
  EXPECT_EQ(Install("'" + Path("photos") + "' -- --fit sideways"), 2);
  EXPECT_NE(err_.find("--fit takes crop, pad or stretch"), std::string::npos) << err_;
  EXPECT_EQ(Tree(), before);
  // A package installed over a saver from a folder ends its updates.
  ASSERT_EQ(Install("'" + Path("photos") + "'"), 0) << err_;
  ASSERT_EQ(Run("update photos"), 0) << err_;
  ASSERT_EQ(Install("--name photos --force '" + Path("beach.DAT") + "'"), 0) << err_;
  EXPECT_EQ(Run("update photos"), 1);
  EXPECT_NE(err_.find("not installed from a folder"), std::string::npos) << err_;
}

TEST_F(InstallingAFolder, SetChoosesHowThePhotoSetIsShown) {
  AddPhotos(1, 8);
  ASSERT_EQ(Install("'" + Path("photos") + "' --name trip -- --name 'Our trip'"), 0) << err_;
  ASSERT_EQ(Run("set trip"), 0) << err_;
  EXPECT_NE(out_.find("trip shows its photo set in turn, 1 minute a member"), std::string::npos) << out_;

  // Each change keeps the other choice.
  struct Step {
    const char* options;
    const char* shows;
  };
  const Step steps[] = {
      {"--order shuffled", "shuffled, 1 minute a member"},
      {"--minutes 5", "shuffled, 5 minutes a member"},
      {"--order in-turn --minutes 60", "in turn, 60 minutes a member"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.options);
    ASSERT_EQ(Run(std::string("set trip ") + step.options), 0) << err_;
    ASSERT_EQ(Run("set trip"), 0) << err_;
    EXPECT_NE(out_.find(step.shows), std::string::npos) << out_;
  }
  // Kept in the key the saver reads, named for the package's own name.
  std::string settings = Read(Path("user.reg"));
  EXPECT_NE(settings.find("Our trip"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Set minutes"), std::string::npos) << settings;

  // Refused, and nothing changes.
  struct Refused {
    const char* arguments;
    int code;
    const char* says;
  };
  const Refused refused[] = {
      {"trip --minutes 0", 2, "--minutes takes a whole number from 1 to 60, not '0'"},
      {"trip --minutes 61", 2, "not '61'"},
      {"trip --minutes 5x", 2, "not '5x'"},
      {"trip --minutes ''", 2, "not ''"},
      {"trip --order random", 2, "--order takes in-turn or shuffled, not 'random'"},
      {"nothing --minutes 3", 1, "no saver named nothing is installed"},
      {"'a b' --minutes 3", 2, "a name takes only"},
      {"--minutes 3", 2, "give one saver's name"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.arguments);
    EXPECT_EQ(Run(std::string("set ") + r.arguments), r.code);
    EXPECT_NE(err_.find(r.says), std::string::npos) << err_;
    EXPECT_EQ(Read(Path("user.reg")), settings);
  }

  // install takes the same options, and an update keeps the choices.
  ASSERT_EQ(Install("'" + Path("photos") + "' --name trip --order shuffled --minutes 2"), 0) << err_;
  EXPECT_NE(out_.find("photo set:     shuffled, 2 minutes a member"), std::string::npos) << out_;
  ASSERT_EQ(Run("update trip"), 0) << err_;
  ASSERT_EQ(Run("set trip"), 0) << err_;
  EXPECT_NE(out_.find("shuffled, 2 minutes a member"), std::string::npos) << out_;
  EXPECT_EQ(Install("'" + Path("photos") + "' --name trip --minutes 90"), 2);
  EXPECT_NE(err_.find("--minutes takes a whole number from 1 to 60"), std::string::npos) << err_;
}

// The unit's command, run as the user manager would run it: its program,
// its arguments and its environment from the unit file.
struct UnitCommand {
  std::string program;
  std::vector<std::string> arguments;
  test_support::ChildSetup setup;
};

UnitCommand ReadUnit(const std::string& text) {
  UnitCommand command;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Environment=\"", 0) == 0) {
      std::string setting = line.substr(13, line.size() - 14);
      size_t equals = setting.find('=');
      command.setup.environment.push_back({setting.substr(0, equals), setting.substr(equals + 1)});
    }
    if (line.rfind("ExecStart=\"", 0) != 0) continue;
    size_t close = line.find('"', 11);
    command.program = line.substr(11, close - 11);
    std::istringstream words(line.substr(close + 1));
    for (std::string word; words >> word;) command.arguments.push_back(word);
  }
  return command;
}

// Reads what `fd` gives until `wanted` is among it or it ends.
bool ReadUntil(int fd, const std::string& wanted, std::string* got) {
  char buffer[512];
  while (got->find(wanted) == std::string::npos) {
    pollfd waiting = {fd, POLLIN, 0};
    if (poll(&waiting, 1, 120000) <= 0) return false;
    ssize_t length = read(fd, buffer, sizeof buffer);
    if (length <= 0) return false;
    got->append(buffer, size_t(length));
  }
  return true;
}

TEST_F(InstallingAFolder, AWatchedFolderIsPackedAgainWhenItChanges) {
  // A runtime folder with no user manager in it: the unit is written, not started.
  fs::create_directories(Path("run"));
  environment_ += "XDG_CONFIG_HOME='" + Path("config") + "' XDG_RUNTIME_DIR='" + Path("run") + "' ";
  AddPhotos(1, 8);
  ASSERT_EQ(Install("'" + Path("photos") + "' --name trip --watch"), 0) << err_;
  EXPECT_NE(out_.find("watched:       " + Path("photos")), std::string::npos) << out_;
  std::string unitPath = Path("config/systemd/user/glimmer-watch-trip.service");
  std::string unit = Read(unitPath);
  UnitCommand command = ReadUnit(unit);
  ASSERT_EQ(command.program, GLIMMERKIT_PROGRAM) << unit;
  ASSERT_EQ(command.arguments, (std::vector<std::string>{"watch", "trip", "--run"})) << unit;
  // systemd-analyze (scripts/setup installs it) checks the unit as the user
  // manager would load it.
  ASSERT_EQ(access("/usr/bin/systemd-analyze", X_OK), 0) << "systemd-analyze is missing";
  {
    test_support::ChildRun verify = test_support::RunShell(
        environment_ + "systemd-analyze --user verify '" + unitPath + "' 2>&1");
    EXPECT_EQ(verify.exitStatus, 0) << verify.output << verify.errors;
    EXPECT_EQ(verify.output.find("trip.service"), std::string::npos) << verify.output << verify.errors;
  }

  test_support::Child watcher = test_support::StartChild(command.program, command.arguments, command.setup);
  ASSERT_GT(watcher.pid, 0);
  std::string said;
  ASSERT_TRUE(ReadUntil(watcher.output, "watching " + Path("photos"), &said)) << said;
  // A photo added, and one in a folder made since the watch began.
  AddPhotos(9, 1);
  fs::create_directories(Path("photos/more"));
  Picture("photos/more/10.jpg", 16, 16, 250);
  EXPECT_TRUE(ReadUntil(watcher.output, "updated trip", &said)) << said;
  // Within a minute of the change, the whole set: wait for it, bounded.
  std::string listed;
  for (int tries = 0; tries < 600 && listed.find("10 pictures") == std::string::npos; ++tries) {
    listed = Listed("trip");
    if (listed.find("10 pictures") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_NE(listed.find("10 pictures in 2 packages"), std::string::npos) << listed << said;
  kill(watcher.pid, SIGTERM);
  test_support::WaitForChild(watcher, 60000);

  ASSERT_EQ(Uninstall("trip"), 0) << err_;
  EXPECT_NE(out_.find("the watch of its photos"), std::string::npos) << out_;
  EXPECT_FALSE(fs::exists(unitPath));
  EXPECT_EQ(Run("watch trip"), 1);
  EXPECT_NE(err_.find("trip was not installed from a folder of photos"), std::string::npos) << err_;
}

}  // namespace
