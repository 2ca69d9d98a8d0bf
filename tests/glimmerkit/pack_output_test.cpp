// Where glimmerkit pack writes: an output that is one of the photos, a file
// that is no package, a set folder holding other files, or a package named
// like its own set folder is refused and left as it was; one pack of an
// output at a time, so the package and its set come from one run; and what
// a pack killed while writing left behind goes with the next pack.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "tools/glimmerkit/package_inspector.h"

namespace {

namespace fs = std::filesystem;
using glimmerkit_test::Glimmerkit;

class PackOutput : public Glimmerkit {
 protected:
  // `count` photos of their own shades in `folder`, named p01.jpg, ...
  std::string Photos(const std::string& folder, int count, unsigned width = 8, unsigned height = 8) {
    fs::create_directories(Path(folder));
    std::string named;
    for (int i = 1; i <= count; ++i) {
      char name[32];
      snprintf(name, sizeof name, "/p%02d.jpg", i);
      Picture(folder + name, width, height, uint8_t(20 + 9 * i));
      named += " '" + Path(folder + name) + "'";
    }
    return named;
  }

  // The hidden names a pack may leave in the scratch folder.
  std::vector<std::string> HiddenNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
      if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename());
    return names;
  }

  std::string Banner(const std::string& package) {
    std::string bytes = Read(package);
    return InspectPackage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).banner;
  }

  // Starts pack with `arguments` without waiting for it.
  test_support::Child StartPack(const std::string& arguments) {
    return test_support::StartChild("/bin/sh", {"-c", Command("pack " + arguments)});
  }
};

// What -o may not destroy: each is refused with the reason, the file and
// the set folder stay as they were, and --force (where it may) writes.
struct RefusalCase {
  const char* name;
  const char* output;  // relative to the scratch folder
  int photos;
  void (*prepare)(const std::string& folder);  // makes what is there before, in the scratch folder
  const char* message;
  bool forceWrites;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class PackOutputRefusals : public PackOutput, public testing::WithParamInterface<RefusalCase> {};

// A photo that is none of those packed.
void OtherPhoto(const std::string& path) {
  JpegPicture picture;
  picture.width = picture.height = 16;
  picture.samples.assign(16 * 16 * 3, 200);
  std::vector<uint8_t> jpeg = EncodeJpeg(picture);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
}

TEST_P(PackOutputRefusals, LeaveTheFileAsItWas) {
  const RefusalCase& c = GetParam();
  std::string photos = Photos("dir", c.photos);
  if (c.prepare != nullptr) c.prepare(folder_);
  std::string output = Path(c.output);
  std::string set = fs::path(output).replace_extension(".set");
  std::string before = fs::is_regular_file(output) ? Read(output) : "";
  std::string setBefore = fs::is_regular_file(set + "/a.jpg") ? Read(set + "/a.jpg") : "";

  EXPECT_EQ(Run("pack -n Holiday -o '" + output + "'" + photos), 1) << out_;
  EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_EQ(fs::is_regular_file(output) ? Read(output) : "", before);
  EXPECT_EQ(fs::is_regular_file(set + "/a.jpg") ? Read(set + "/a.jpg") : "", setBefore);

  int forced = Run("pack --force -n Holiday -o '" + output + "'" + photos);
  if (!c.forceWrites) {
    EXPECT_EQ(forced, 1);
    return;
  }
  EXPECT_EQ(forced, 0) << err_;
  std::string bytes = Read(output);
  EXPECT_EQ(InspectPackage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).notAPackage, "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PackOutputRefusals,
    testing::Values(
        // "-o dir/*.jpg": the shell made the first photo the output.
        RefusalCase{"one of the photos", "dir/p01.jpg", 2, nullptr, "is one of the pictures given", true},
        RefusalCase{"a link to one of the photos", "link.DAT", 2,
                    [](const std::string& folder) { symlink("dir/p02.jpg", (folder + "/link.DAT").c_str()); },
                    "is one of the pictures given", true},
        RefusalCase{"a text file", "notes.DAT", 1,
                    [](const std::string& folder) { std::ofstream(folder + "/notes.DAT") << "shopping: bread, milk\n"; },
                    "is not a package", true},
        RefusalCase{"a photo not given", "other.jpg", 1,
                    [](const std::string& folder) { OtherPhoto(folder + "/other.jpg"); }, "is not a package", true},
        RefusalCase{"a set folder holding photos", "trip.DAT", 7,
                    [](const std::string& folder) {
                      fs::create_directory(folder + "/trip.set");
                      OtherPhoto(folder + "/trip.set/a.jpg");
                    },
                    "is not a photo set", true},
        // The set folder of "x.set" is "x.set" itself: the set would replace
        // the package just written.
        RefusalCase{"a package named like its set folder", "x.set", 7, nullptr, "named like its set folder", false},
        RefusalCase{"a package named like its set folder, one package", "y.set", 2, nullptr,
                    "named like its set folder", false}));

// A pack killed while it writes the set leaves its staging folder; the next
// pack of the output clears it, whatever signal ended the first.
TEST_F(PackOutput, NextPackClearsWhatAKilledPackLeft) {
  // Large photos that take a while to crop, so that the set is being
  // written when the signal comes.
  std::string photos = Photos("big", 30, 1600, 1000);
  for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    test_support::Child pack = StartPack("-n N --fit crop -o '" + Path("p.DAT") + "'" + photos);
    ASSERT_GT(pack.pid, 0);
    bool staging = false;
    for (int tries = 0; tries < 60000 && !staging; ++tries) {
      for (const std::string& name : HiddenNames()) staging = staging || name.rfind(".p.set.pack-", 0) == 0;
      if (!staging) usleep(1000);
    }
    ASSERT_TRUE(staging) << "the pack never wrote a set";
    kill(pack.pid, signal);
    test_support::ChildRun killed = test_support::WaitForChild(pack, 60000);
    EXPECT_EQ(killed.exitStatus, 128 + signal);
  }
  EXPECT_FALSE(HiddenNames().empty());

  ASSERT_EQ(Run("pack -n N -o '" + Path("p.DAT") + "'" + Photos("small", 7)), 0) << err_;
  EXPECT_EQ(HiddenNames(), std::vector<std::string>());
  EXPECT_TRUE(fs::is_regular_file(Path("p.set/002.DAT")));
}

// True once a process waits for the flock(2) lock of the file `lock`.
bool SomeoneWaitsFor(const struct stat& lock) {
  std::ifstream locks("/proc/locks");
  std::string line, inode = ":" + std::to_string(lock.st_ino) + " ";
  while (std::getline(locks, line))
    if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
        line.find(inode) != std::string::npos)
      return true;
  return false;
}

// A pack waits while another holds the output's lock, and writes once it
// is let go.
TEST_F(PackOutput, WaitsForTheLockOfItsOutput) {
  std::string photos = Photos("photos", 7);
  std::string lockPath = Path(".p.set.lock");
  int held = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  struct stat lock;
  ASSERT_EQ(fstat(held, &lock), 0);

  test_support::Child pack = StartPack("-n N -o '" + Path("p.DAT") + "'" + photos);
  ASSERT_GT(pack.pid, 0);
  bool waiting = false, ended = false;
  while (!waiting && !ended) {
    waiting = SomeoneWaitsFor(lock);
    siginfo_t info{};
    ended = waitid(P_PID, pack.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pack.pid;
    if (!waiting && !ended) usleep(1000);
  }
  EXPECT_TRUE(waiting) << "the pack ended while the lock of its output was held";
  EXPECT_FALSE(fs::exists(Path("p.DAT")));
  EXPECT_FALSE(fs::exists(Path("p.set")));
  close(held);

  test_support::ChildRun run = test_support::WaitForChild(pack, 60000);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_TRUE(fs::is_regular_file(Path("p.set/002.DAT")));
  EXPECT_EQ(HiddenNames(), std::vector<std::string>());
}

// Two packs of one output at once: the package and its set are of one of
// them, never the package of one and the set of the other.
TEST_F(PackOutput, ConcurrentPacksLeaveOnePacksPackageAndSet) {
  std::string photos = Photos("photos", 13);
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(trial);
    test_support::Child first = StartPack("-n N -b first -o '" + Path("p.DAT") + "'" + photos);
    test_support::Child second = StartPack("-n N -b second -o '" + Path("p.DAT") + "'" + photos);
    EXPECT_EQ(test_support::WaitForChild(first, 60000).exitStatus, 0);
    EXPECT_EQ(test_support::WaitForChild(second, 60000).exitStatus, 0);
    std::string banner = Banner(Path("p.DAT"));
    EXPECT_TRUE(banner == "first" || banner == "second") << banner;
    EXPECT_EQ(Banner(Path("p.set/002.DAT")), banner);
    EXPECT_EQ(Banner(Path("p.set/003.DAT")), banner);
    EXPECT_EQ(HiddenNames(), std::vector<std::string>());
  }
}

}  // namespace
