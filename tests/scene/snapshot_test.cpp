// glimmerkit snapshot, run as a person runs it: a package in, a PNG out.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene_window_fixture.h"
#include "tests/support/child_process.h"

namespace {

using scene_test::Near;
using scene_test::ScenePackage;

// Holds three bytes per pixel, row after row with no padding. At packs them as 0xRRGGBB. Example:
// At(80, 60) in a 160-wide picture reads offset (60*160+80)*3 = 29040. x and y must lie inside the
// picture.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
};

bool ReadPng(const std::string& path, Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is set after the header is read, so libpng converts whatever the file stores into
  // packed 3-byte RGB. PNG_IMAGE_SIZE then sizes the buffer for that format.
  image.format = PNG_FORMAT_RGB;
  out->width = int(image.width);
  out->height = int(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows, which is what Picture::At assumes. The
  // function returns false when either read step fails.
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

class Snapshot : public ::testing::Test {
 protected:
  // Each test gets a fresh folder, and TearDown removes it with every package and PNG in it.
  void SetUp() override {
    char pattern[] = "/tmp/glimmer-snapshot-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of the local pattern; the result is copied into folder_.
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  void Write(const std::string& name, const PackageContents& contents) {
    // The package is serialised in memory and written byte for byte in binary mode.
    std::vector<uint8_t> bytes = WritePackage(contents);
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Runs glimmerkit with `arguments` (quoted for the shell), at most 60 s;
  // its exit code, -1 when the limit ended it.
  int Run(const std::string& arguments) {
    // With exec, the shell replaces itself with glimmerkit, so the status and the time limit
    // belong to glimmerkit itself.
    test_support::ChildRun run = test_support::RunShell("exec " + std::string(GLIMMERKIT_PATH) + " " + arguments);
    // -1 is kept apart from glimmerkit's own exit codes, 0, 1 and 2.
    return run.timedOut ? -1 : run.exitStatus;
  }

  std::string folder_;
};

TEST_F(Snapshot, WritesTheSceneAtTheGivenTime) {
  PackageContents contents = ScenePackage(2, {0xE00000, 0x00C000});
  contents.settings[6] = 90;  // a quarter turn about y each tick
  Write("panel.DAT", contents);
  struct Case {
    int at;
    uint32_t centre;
  };
  // Tick 2 (50 ms) has turned the panel half round: its back, picture 1.
  const Case cases[] = {{0, 0xE00000}, {50, 0x00C000}, {100, 0xE00000}};
  // At 90 degrees per 25 ms tick, 0 ms shows the front, 50 ms is 180 degrees (the back), and 100
  // ms is 360 degrees (the front again).
  for (const Case& c : cases) {
    std::string png = Path("at" + std::to_string(c.at) + ".png");
    ASSERT_EQ(Run("snapshot " + Path("panel.DAT") + " -o " + png + " --size 160x120 --at " + std::to_string(c.at)),
              0);
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture)) << png;
    EXPECT_EQ(picture.width, 160);
    EXPECT_EQ(picture.height, 120);
    char hex[16];
    snprintf(hex, sizeof hex, "%06X", picture.At(80, 60));
    EXPECT_TRUE(Near(picture.At(80, 60), c.centre)) << "at " << c.at << ": " << hex;
    // The corner must be exactly black, not merely near it.
    EXPECT_EQ(picture.At(2, 2), 0u) << "black around the solid";
  }
}

// The snapshot is the whole saver screen: the scene above, the banner
// scrolling in along the bottom (10 ticks of 4 pixels by 2 s: its first
// character 36 pixels in from the right edge).
TEST_F(Snapshot, ShowsTheBanner) {
  PackageContents contents = ScenePackage(1, {0xE00000});
  contents.banner = "WWWW";
  Write("banner.DAT", contents);
  ASSERT_EQ(Run("snapshot " + Path("banner.DAT") + " -o " + Path("b.png") + " --size 320x240 --at 2000"), 0);
  Picture picture;
  ASSERT_TRUE(ReadPng(Path("b.png"), &picture));
  // The loop scans the bottom 40 rows for pure white. leftmost keeps the smallest white x, and
  // rows counts the rows that hold any white.
  int leftmost = -1, rows = 0;
  for (int y = 200; y < 240; ++y) {
    bool lit = false;
    for (int x = 0; x < 320; ++x) {
      uint32_t p = picture.At(x, y);
      if (p == 0xFFFFFF && (leftmost < 0 || x < leftmost)) leftmost = x;
      lit |= p == 0xFFFFFF;
    }
    rows += lit;
  }
  // The first lit column must fall between x 284 and 287, a window of three pixels past the
  // expected place.
  EXPECT_GE(leftmost, 320 - 36);
  EXPECT_LE(leftmost, 320 - 36 + 3);
  EXPECT_GT(rows, 6) << "white text along the bottom";
  EXPECT_TRUE(Near(picture.At(160, 100), 0xE00000)) << "the scene above it";
}

// The same package and time give the same picture: the tilt comes from a
// fixed virtual start.
TEST_F(Snapshot, SameTimeSamePicture) {
  PackageContents contents = ScenePackage(6, {0xE00000, 0x00C000, 0x0000E0, 0xE0E000, 0xE000E0, 0x00E0E0});
  // Settings in order: 6 images, 2 satellites, distance 1, orbit on, orbit step 3, spin steps 5, 7
  // and 2 about x, y and z, and timer 0. Nearly everything moves, so the comparison covers the
  // whole animation.
  contents.settings = {6, 2, 1, 1, 3, 5, 7, 2, 0};
  Write("cube.DAT", contents);
  ASSERT_EQ(Run("snapshot " + Path("cube.DAT") + " -o " + Path("a.png") + " --size 120x90 --at 700"), 0);
  ASSERT_EQ(Run("snapshot " + Path("cube.DAT") + " -o " + Path("b.png") + " --size 120x90 --at 700"), 0);
  Picture a, b;
  ASSERT_TRUE(ReadPng(Path("a.png"), &a));
  ASSERT_TRUE(ReadPng(Path("b.png"), &b));
  // The comparison is exact, byte for byte, not within a tolerance.
  EXPECT_EQ(a.rgb, b.rgb);
  int lit = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) lit += a.At(x, y) != 0;
  // This rules out two identical but empty, all-black pictures passing.
  EXPECT_GT(lit, 200) << "the solids are drawn";
}

TEST_F(Snapshot, RefusesWhatItCannotDo) {
  Write("ok.DAT", ScenePackage(1, {0xE00000}));
  struct Case {
    std::string arguments;
    int code;
  };
  // Exit code 1 is for a missing package or an output folder that does not exist. Code 2 is for
  // bad arguments: no output, no package, a zero size, a size without height, and a negative or
  // non-numeric time.
  const Case cases[] = {
      {"snapshot " + Path("missing.DAT") + " -o " + Path("x.png"), 1},
      {"snapshot " + Path("ok.DAT"), 2},
      {"snapshot -o " + Path("x.png"), 2},
      {"snapshot " + Path("ok.DAT") + " -o " + Path("x.png") + " --size 0x10", 2},
      {"snapshot " + Path("ok.DAT") + " -o " + Path("x.png") + " --size 640", 2},
      {"snapshot " + Path("ok.DAT") + " -o " + Path("x.png") + " --at -5", 2},
      {"snapshot " + Path("ok.DAT") + " -o " + Path("x.png") + " --at soon", 2},
      {"snapshot " + Path("ok.DAT") + " -o " + Path("no/such/folder/x.png") + " --size 16x16", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.arguments), c.code) << c.arguments;
  // No refused run may leave x.png behind, including the run whose package is missing.
  EXPECT_FALSE(std::filesystem::exists(Path("x.png")));
}

}  // namespace
