// glimmerkit info, extract and snapshot against packages an attacker would
// share: every case made by code, each command run as a person runs it. Each
// must end within seconds, in bounded memory, with a defined exit status and
// a message that names what is wrong (the picture's number for a picture).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "package/hostile_pictures.h"
#include "package/package_layout.h"
#include "support/child_process.h"
#include "tools/glimmerkit/jpeg_encoder.h"
#include "tools/glimmerkit/package_writer.h"

namespace {

// What a command must do with a case: its exit status and a piece of what it
// says on standard error (empty: nothing in particular).
struct Expect {
  int status;
  std::string says;
};

struct HostileCase {
  std::string name;
  std::vector<uint8_t> package;  // written as the package, unless `make` is set
  void (*make)(const std::string& path) = nullptr;
  Expect info, extract, snapshot;
};

std::vector<uint8_t> Picture(uint8_t shade) {
  JpegPicture picture;
  picture.width = 32;
  picture.height = 24;
  picture.samples.assign(32 * 24 * 3, shade);
  return EncodeJpeg(picture);
}

PackageContents Good() {
  PackageContents contents;
  contents.banner = "A banner";
  contents.settings[kImageCountByte] = 3;
  contents.name = "Hostile";
  contents.description = "Made to break things";
  contents.pictures = {Picture(40), Picture(120), Picture(200)};
  return contents;
}

void PutLe32(std::vector<uint8_t>* bytes, uint32_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Le32(const std::vector<uint8_t>& bytes, uint32_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases;
  PackageContents good = Good();
  std::vector<uint8_t> whole = WritePackage(good);
  uint32_t descriptionAt = kNameLengthOffset + 2 + static_cast<uint32_t>(good.name.size());
  uint32_t descriptionEnd = descriptionAt + 2 + static_cast<uint32_t>(good.description.size());
  uint32_t area = PictureAreaOffset(good);
  const Expect notAPackage{1, "is not a package"};

  // Cut at every boundary of the fixed fields: never a package.
  const struct {
    const char* field;
    uint32_t size;
  } cuts[] = {
      {"nothing at all", 0},
      {"before the banner", kBannerOffset},
      {"inside the banner", kBannerOffset + 5},
      {"before the settings", kSettingsOffset},
      {"inside the settings", kSettingsOffset + 4},
      {"before the name length", kNameLengthOffset},
      {"inside the name length", kNameLengthOffset + 1},
      {"before the name", kNameLengthOffset + 2},
      {"inside the name", kNameLengthOffset + 5},
      {"before the description length", descriptionAt},
      {"inside the description length", descriptionAt + 1},
      {"inside the description", descriptionAt + 4},
      {"before the gap", descriptionEnd},
      {"inside the gap", descriptionEnd + 3},
      {"before the directory", descriptionEnd + kDirectoryGap},
      {"inside the first entry", DirectoryEntryOffset(descriptionEnd, 0) + 2},
      {"inside the last entry", DirectoryEntryOffset(descriptionEnd, 2) + 3},
  };
  for (const auto& cut : cuts) {
    HostileCase c;
    c.name = std::string("cut ") + cut.field;
    c.package.assign(whole.begin(), whole.begin() + cut.size);
    c.info = {1, cut.size < kBannerOffset + kBannerSize ? "inside the banner" : "the package ends at byte"};
    c.extract = c.snapshot = notAPackage;
    cases.push_back(c);
  }
  // Cut inside the pictures: the pictures before the cut are whole.
  for (int picture = 0; picture < 3; ++picture) {
    HostileCase c;
    c.name = "cut inside picture " + std::to_string(picture + 1);
    uint32_t start = Le32(whole, DirectoryEntryOffset(descriptionEnd, picture));
    c.package.assign(whole.begin(), whole.begin() + start + 30);
    std::string slot = "picture " + std::to_string(picture + 1);
    c.info = {1, slot + ": "};
    c.extract = picture == 0 ? notAPackage : Expect{1, slot + " not written"};
    c.snapshot = picture == 0 ? notAPackage : Expect{0, ""};
    cases.push_back(c);
  }

  // Offsets past the end, at 2^31 and above, into other entries and into
  // the middle of another picture.
  const struct {
    const char* what;
    uint32_t offset;
    const char* says;
  } offsets[] = {
      {"past the end", static_cast<uint32_t>(whole.size()) + 100, "picture 2: offset"},
      {"at 2^31", 0x80000000u, "picture 2: offset 2147483648 is at or above 2^31"},
      {"at 2^32 - 1", 0xFFFFFFFFu, "picture 2: offset 4294967295 is at or above 2^31"},
      {"into the directory", DirectoryEntryOffset(descriptionEnd, 0), "picture 2: not a picture"},
      {"into the banner", kBannerOffset, "picture 2: not a picture"},
      {"into the middle of picture 1", area + 20, "picture 2: not a picture"},
  };
  for (const auto& bad : offsets) {
    HostileCase c;
    c.name = std::string("offset ") + bad.what;
    c.package = whole;
    PutLe32(&c.package, DirectoryEntryOffset(descriptionEnd, 1), bad.offset);
    c.info = {1, bad.says};
    c.extract = {1, "picture 2 not written"};
    c.snapshot = {0, ""};
    cases.push_back(c);
  }

  // Counts out of range.
  for (int count : {7, 127}) {
    HostileCase c;
    c.name = "imageCount " + std::to_string(count);
    PackageContents contents = good;
    contents.settings[kImageCountByte] = static_cast<uint8_t>(count);
    c.package = WritePackage(contents);
    c.info = {1, "imageCount is " + std::to_string(count)};
    // Entries 4 to 6 are read from the pictures' bytes.
    c.extract = {1, "picture 4 not written"};
    c.snapshot = {0, ""};
    cases.push_back(c);
  }
  for (int count : {-1, -128}) {
    HostileCase c;
    c.name = "imageCount " + std::to_string(count);
    PackageContents contents = good;
    contents.settings[kImageCountByte] = static_cast<uint8_t>(count);
    c.package = WritePackage(contents);
    c.info = c.extract = c.snapshot = {0, ""};
    cases.push_back(c);
  }

  // Texts without an end: lengths that run past the file, a banner with no
  // NUL, and texts that would send escape sequences to a terminal.
  const std::pair<std::string, size_t> lengths[] = {{"name", kNameLengthOffset}, {"description", descriptionAt}};
  for (const auto& [text, lengthAt] : lengths) {
    HostileCase c;
    c.name = text + " length past the end";
    c.package = whole;
    c.package[lengthAt] = c.package[lengthAt + 1] = 0xFF;
    c.info = {1, "inside the " + text};
    c.extract = c.snapshot = notAPackage;
    cases.push_back(c);
  }
  {
    HostileCase c;
    c.name = "escape sequences in the texts";
    PackageContents contents = good;
    contents.banner = std::string(kBannerSize, '\x1b');
    contents.name = "\x1b]0;owned\x07";
    contents.description = "\x1b[2J\x9b" "31m";
    c.package = WritePackage(contents);
    c.info = {0, ""};
    c.extract = c.snapshot = {0, ""};
    cases.push_back(c);
  }

  // Damaged pictures of every kind, in slot 2.
  std::vector<uint8_t> cutShort = Picture(9);
  cutShort.resize(cutShort.size() - 40);
  const struct {
    const char* what;
    std::vector<uint8_t> picture;
    const char* says;
    int extractStatus;  // 0: the stream is whole, and written out as it is
  } pictures[] = {
      {"not a JPEG", std::vector<uint8_t>(500, 0x5A), "picture 2: not a picture", 1},
      // Picture 3 follows it, so the decoder meets a second frame header.
      {"a JPEG without its end", cutShort, "picture 2: not a picture", 1},
      {"the scan bomb", ScanBomb(2048, 2048, 20000), "picture 2: damaged: 20000 scans", 0},
      {"a 65000 x 65000 claim", SizeClaim(65000, 65000), "picture 2: not a picture the saver can show: larger", 1},
  };
  for (const auto& bad : pictures) {
    HostileCase c;
    c.name = std::string("picture ") + bad.what;
    PackageContents contents = good;
    contents.pictures[1] = bad.picture;
    c.package = WritePackage(contents);
    c.info = {1, bad.says};
    c.extract = {bad.extractStatus, ""};
    c.snapshot = {0, "picture 2"};
    cases.push_back(c);
  }
  {
    HostileCase c;
    c.name = "six 64-megapixel claims";
    PackageContents contents = good;
    contents.settings[kImageCountByte] = 6;
    contents.pictures.assign(6, SizeClaim(8192, 8192));
    c.package = WritePackage(contents);
    c.info = {1, "picture 3: too large"};
    c.extract = {0, ""};
    // The snapshot's small screen decodes each at 1/8: all six fit the budget.
    c.snapshot = {0, "picture 3: too large"};
    cases.push_back(c);
  }
  {
    HostileCase c;
    c.name = "a JPEG named as a package";
    c.package = Picture(70);
    c.info = c.extract = c.snapshot = {1, "it is a JPEG picture"};
    cases.push_back(c);
  }

  // Things that are no file to read.
  HostileCase folder;
  folder.name = "a folder";
  folder.make = [](const std::string& path) { mkdir(path.c_str(), 0700); };
  folder.info = folder.extract = folder.snapshot = {1, "is a folder, not a package"};
  cases.push_back(folder);
  HostileCase fifo;
  fifo.name = "a FIFO";
  fifo.make = [](const std::string& path) { mkfifo(path.c_str(), 0600); };
  fifo.info = fifo.extract = fifo.snapshot = {1, "is not a regular file"};
  cases.push_back(fifo);
  HostileCase zero;
  zero.name = "a link to /dev/zero";
  zero.make = [](const std::string& path) { symlink("/dev/zero", path.c_str()); };
  zero.info = zero.extract = zero.snapshot = {1, "is not a regular file"};
  cases.push_back(zero);
  return cases;
}

class HostilePackages : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glimmerkit-hostile-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs glimmerkit in the output folder, at most 60 s (-1 when the limit
  // ended it); keeps what it wrote on standard error.
  int Run(const std::string& arguments, std::string* err) {
    test_support::ChildSetup setup;
    setup.directory = folder_ + "/out";
    test_support::ChildRun run =
        test_support::RunShell("exec '" + std::string(GLIMMERKIT_PROGRAM) + "' " + arguments, setup);
    *err = run.errors;
    return run.timedOut ? -1 : run.exitStatus;
  }

  std::string folder_;
};

TEST_F(HostilePackages, EveryCommandEndsWithADefinedStatusAndNamesTheDamage) {
  for (const HostileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string package = folder_ + "/case.DAT";
    std::filesystem::remove_all(package);
    std::filesystem::remove_all(folder_ + "/out");
    std::filesystem::create_directory(folder_ + "/out");
    if (c.make != nullptr) {
      c.make(package);
    } else {
      std::ofstream(package, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.package.data()), static_cast<std::streamsize>(c.package.size()));
    }
    const struct {
      const char* command;
      std::string arguments;
      const Expect& expect;
    } runs[] = {
        {"info", "info '" + package + "'", c.info},
        {"extract", "extract '" + package + "'", c.extract},
        {"snapshot", "snapshot '" + package + "' -o shot.png --size 64x48 --at 100", c.snapshot},
    };
    for (const auto& run : runs) {
      SCOPED_TRACE(run.command);
      std::string err;
      EXPECT_EQ(Run(run.arguments, &err), run.expect.status) << err;
      EXPECT_NE(err.find(run.expect.says), std::string::npos) << err;
      // Nothing a package holds reaches the terminal raw, and the decoder's
      // own complaints never come bare.
      EXPECT_EQ(err.find('\x1b'), std::string::npos);
      EXPECT_EQ(err.find("Corrupt JPEG data"), std::string::npos) << err;
    }
  }
  // The largest any command grew to, over every case.
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 1536L * 1024) << "kilobytes";
}

TEST_F(HostilePackages, InfoShowsControlBytesEscaped) {
  PackageContents contents = Good();
  contents.banner = "bell\x07 and \x1b[31mred";
  contents.name = "csi\xc2\x9b" "2J";  // U+009B in UTF-8
  contents.description = "quote \" backslash \\ tab\t";
  std::string package = folder_ + "/case.DAT";
  std::vector<uint8_t> bytes = WritePackage(contents);
  std::ofstream(package, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  test_support::ChildRun run = test_support::RunChild(GLIMMERKIT_PROGRAM, {"info", package});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  const std::string& said = run.output;
  EXPECT_NE(said.find("banner: \"bell\\x07 and \\x1B[31mred\""), std::string::npos) << said;
  EXPECT_NE(said.find("name: \"csi\\x9B2J\""), std::string::npos) << said;
  EXPECT_NE(said.find("description: \"quote \\\" backslash \\\\ tab\\x09\""), std::string::npos) << said;
}

}  // namespace
