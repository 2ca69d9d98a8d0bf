// A package with a photo set (NAME.set/002.DAT, ...) shows its members in
// turn, a minute each, passing over members that show nothing; a package
// without one is shown as ever, with no step timer.
#include "host/photo_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/clock.h"
#include "platform/live_objects.h"
#include "platform/testing.h"
#include "screen_run.h"

namespace {

using namespace saver_test;
namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xC00000, kGreen = 0x00C000, kBlue = 0x0000C0;

// A panel whose two sides show `rgb`, seen face on.
std::vector<uint8_t> ColourPackage(uint32_t rgb) {
  PackageContents contents = PanelPackage("", rgb);
  contents.settings[0] = 2;
  contents.pictures.push_back(ColourPicture(rgb));
  return WritePackage(contents);
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path SetFolder(const ScreenRun& run) { return fs::path(run.packageFile()).replace_extension(".set"); }

// The colour the middle of the screen shows, by its strongest channel: 'r',
// 'g', 'b', or '?' for none (black, grey).
char MiddleColour(const ScreenRun& run) {
  uint32_t rgb = Pixel(run.width() / 2, run.height() / 2);
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (r > 2 * g + 40 && r > 2 * b + 40) return 'r';
  if (g > 2 * r + 40 && g > 2 * b + 40) return 'g';
  if (b > 2 * r + 40 && b > 2 * g + 40) return 'b';
  return '?';
}

TEST(PhotoSet, MembersTakeTurnsAMinuteEachPassingOverTheDamaged) {
  ScreenRun run(160, 120);
  WriteFile(run.packageFile(), ColourPackage(kRed));
  fs::path set = SetFolder(run);
  fs::create_directory(set);
  WriteFile(set / "002.DAT", ColourPackage(kGreen));
  std::vector<uint8_t> cut = ColourPackage(kGreen);
  cut.resize(200);  // opens, but holds no settings and no picture
  WriteFile(set / "003.DAT", cut);
  PackageContents broken = PanelPackage("", kGreen);
  broken.pictures[0] = {0xFF, 0xD8, 0xFF, 0xD9};  // a JPEG that decodes to nothing
  WriteFile(set / "004.DAT", WritePackage(broken));
  WriteFile(set / "006.DAT", ColourPackage(kBlue));
  fs::create_directory(set / "005.DAT");               // a folder is no member
  WriteFile(set / "7.DAT", ColourPackage(kGreen));     // nor another name
  WriteFile(set / "001.DAT", ColourPackage(kGreen));   // the package itself is number 1
  fs::create_directory_symlink(set, set / "008.DAT");  // nor a link to a folder
  // Members that would block or never end are passed over unread.
  ASSERT_EQ(mkfifo((set / "007.DAT").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", set / "009.DAT");

  const std::pair<uint64_t, char> seen[] = {
      {30000, 'r'}, {90000, 'g'}, {150000, 'b'}, {210000, 'r'}, {270000, 'g'},
  };
  std::vector<char> shown;
  HWND first = nullptr;
  run.At(1000, [&] { first = Screen().sceneWindow; });
  std::vector<platform::LiveObjects> live;
  for (const auto& [at, colour] : seen)
    run.At(at, [&run, &shown, &first, &live] {
      shown.push_back(MiddleColour(run));
      // The same scene window throughout: its songs play on.
      EXPECT_EQ(Screen().sceneWindow, first);
      live.push_back(platform::CountLiveObjects());
    });
  EXPECT_EQ(run.Run(280000), 0);
  std::vector<char> expected;
  for (const auto& step : seen) expected.push_back(step.second);
  EXPECT_EQ(shown, expected);
  EXPECT_NE(first, nullptr);
  // A turn round the set leaves nothing behind: no bitmap, file or search.
  ASSERT_EQ(live.size(), 5u);
  EXPECT_EQ(live[4], live[1]);
}

TEST(PhotoSet, TheMemberShownOutlastsTheFocusGoing) {
  ScreenRun run(160, 120);
  WriteFile(run.packageFile(), ColourPackage(kRed));
  fs::create_directory(SetFolder(run));
  WriteFile(SetFolder(run) / "002.DAT", ColourPackage(kGreen));
  std::vector<char> shown;
  run.At(50000, [] { SetFocus(nullptr); });
  // The tick at 60 s finds no scene; the scene comes back with the package.
  run.At(70000, [] { SetFocus(saverHost.saverWindow); });
  run.At(75000, [&] { shown.push_back(MiddleColour(run)); });
  run.At(125000, [&] { shown.push_back(MiddleColour(run)); });
  // A scene built anew while a member is shown starts from that member.
  run.At(130000, [] { SetFocus(nullptr); });
  run.At(131000, [] { SetFocus(saverHost.saverWindow); });
  run.At(135000, [&] { shown.push_back(MiddleColour(run)); });
  EXPECT_EQ(run.Run(140000), 0);
  EXPECT_EQ(shown, (std::vector<char>{'r', 'g', 'g'}));
}

// A JPEG that decodes to its last row and only then turns out damaged: a
// second frame header just before its end. `side` pixels square, so that
// each costs the decoder something.
std::vector<uint8_t> LateDamagedPicture(int side) {
  std::vector<uint8_t> jpeg = ColourPicture(kGreen, side);
  const uint8_t frameMarker[] = {0xFF, 0xC0};
  auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker));
  if (frame == jpeg.end()) return {};
  size_t length = size_t(frame[2]) << 8 | frame[3];
  std::vector<uint8_t> header(frame, frame + 2 + std::ptrdiff_t(length));
  jpeg.insert(jpeg.end() - 2, header.begin(), header.end());
  return jpeg;
}

// However the set folder is made, a key ends the saver as soon as it does
// without a set: here hundreds of members, each a link to one package whose
// six large pictures all decode and then fail. The key comes a second after
// the first step.
TEST(PhotoSet, HundredsOfDamagedMembersHoldUpNoKey) {
  ScreenRun run(160, 120);
  WriteFile(run.packageFile(), ColourPackage(kRed));
  fs::path set = SetFolder(run);
  fs::create_directory(set);
  PackageContents damaged = PanelPackage("", kGreen);
  damaged.settings[0] = 6;
  damaged.pictures.assign(6, LateDamagedPicture(4096));
  ASSERT_FALSE(damaged.pictures[0].empty());
  fs::path target = fs::path(run.packageFile()).parent_path() / "damaged.bin";
  WriteFile(target, WritePackage(damaged));
  for (int member = 2; member <= 600; ++member) {
    char name[8];
    snprintf(name, sizeof name, "%03d.DAT", member);
    fs::create_symlink(target, set / name);
  }

  uint64_t keyAt = kStart + 61000;
  std::chrono::steady_clock::time_point beforeStep, afterEnd;
  bool redBeforeKey = false;
  run.At(59000, [&] { beforeStep = std::chrono::steady_clock::now(); });
  run.At(60500, [&] { redBeforeKey = MiddleColour(run) == 'r'; });
  run.At(61000, [] {
    platform::InjectKey('A', true);
    platform::InjectKey('A', false);
  });
  EXPECT_EQ(run.Run(120000), 0);
  afterEnd = std::chrono::steady_clock::now();
  uint64_t endedAt = platform::ClockNow();
  EXPECT_TRUE(redBeforeKey) << "the package's own pictures stay while no member shows any";
  EXPECT_GE(endedAt, keyAt);
  EXPECT_LE(endedAt - keyAt, 1000u) << "saver time from the key to the end";
  // A guard against a saver that hangs, not a measure of speed: a step that
  // tried every member would take minutes here.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(afterEnd - beforeStep).count(), 15)
      << "wall time from before the step to the end";
}

struct NoSetCase {
  const char* name;
  std::vector<std::string> files;  // in the set folder; none: no folder
};

void PrintTo(const NoSetCase& c, std::ostream* out) { *out << c.name; }

class WithoutASet : public ::testing::TestWithParam<NoSetCase> {};

TEST_P(WithoutASet, TheSceneStaysAndNoTimerRuns) {
  const NoSetCase& c = GetParam();
  ScreenRun run(160, 120);
  WriteFile(run.packageFile(), ColourPackage(kRed));
  if (!c.files.empty()) {
    fs::create_directory(SetFolder(run));
    for (const std::string& file : c.files)
      if (!file.empty()) WriteFile(SetFolder(run) / file, ColourPackage(kGreen));
  }
  HWND first = nullptr;
  bool checked = false;
  run.At(1000, [&] { first = Screen().sceneWindow; });
  run.At(121000, [&] {
    EXPECT_EQ(Screen().sceneWindow, first);
    EXPECT_EQ(MiddleColour(run), 'r');
    // A timer that existed could be killed.
    EXPECT_FALSE(KillTimer(saverHost.saverWindow, kPhotoSetTimer));
    checked = true;
  });
  EXPECT_EQ(run.Run(122000), 0);
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(checked);
}

const NoSetCase kNoSets[] = {
    {"NoSetFolder", {}},
    {"EmptySetFolder", {""}},
    {"NoMemberNames", {"001.DAT", "2.DAT", "0002.DAT", "abc.DAT", "002.DAT.part"}},
};

INSTANTIATE_TEST_SUITE_P(Folders, WithoutASet, ::testing::ValuesIn(kNoSets),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
