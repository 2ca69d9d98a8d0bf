// A package with a photo set (NAME.set/002.DAT, ...) shows its members in
// turn or shuffled, for the minutes chosen, going on across starts from the
// member shown last and passing over members that show nothing or vanish;
// a package without one is shown as ever, with no step timer.
#include "host/photo_set.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/photo_set_choices.h"
#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/clock.h"
#include "platform/live_objects.h"
#include "platform/testing.h"
#include "scene/scene_state.h"
#include "scene/scene_window.h"
#include "screen_run.h"

// Under ctest, LeakSanitizer's tracer crashes (signal 11, while it stops
// the threads) at the exit of a process that ran the case of hundreds of
// damaged members, though the same run started by hand ends clean; the
// cause is not found yet. That case turns the exit's leak check off for its
// own process (ctest runs each case in a process of its own); AddressSanitizer
// and UndefinedBehaviorSanitizer still watch it, and every other case keeps
// the leak check.
static bool leakCheckOffAtExit = false;
extern "C" int __lsan_is_turned_off() { return leakCheckOffAtExit ? 1 : 0; }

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

// Waits, in real time with the saver's clock standing, until no scene is
// still decoding a member ahead of its step: the step then finds it ready
// however slow the machine is, as it would on a machine that decodes within
// the lead.
void AwaitPreparations() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  for (size_t i = 0; i < ScreenCount(); ++i) {
    const Scene* scene = SceneOf(Screen(i).sceneWindow);
    while (scene != nullptr && scene->preparation != nullptr && !PicturePreparationDone(scene->preparation)) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "a member still decodes after five minutes";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// Awaits the preparations before every step of the next run up to `untilMs`,
// and just after it (a step that finds nothing prepared starts it then).
void SettleSteps(ScreenRun& run, uint64_t intervalMs, uint64_t untilMs) {
  for (uint64_t at = intervalMs; at <= untilMs; at += intervalMs) {
    run.At(at - 1, AwaitPreparations);
    run.At(at + kPhotoSetRetryInterval / 2, AwaitPreparations);
  }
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
  SettleSteps(run, 60000, 280000);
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
  SettleSteps(run, 60000, 140000);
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
  leakCheckOffAtExit = true;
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

// The member the primary scene shows now: 1 for the package itself, N for
// NAME.set\NNN.DAT; 0 without a scene.
int ShownMember() {
  const Scene* scene = SceneOf(Screen().sceneWindow);
  if (scene == nullptr) return 0;
  const char* name = strrchr(scene->picturePath, '\\');
  name = name != nullptr ? name + 1 : scene->picturePath;
  if (strlen(name) != 7 || strcmp(name + 3, ".DAT") != 0) return 1;
  return atoi(std::string(name, 3).c_str());
}

// Writes one raw DWORD into the saver's settings key, as glimmerkit or a
// hand edit would.
void WriteSetting(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\Made with Glimmerkit\\Saver Screen Test", 0,
                            nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

fs::path MemberFile(const ScreenRun& run, int member) {
  char name[16];
  snprintf(name, sizeof name, "%03d.DAT", member);
  return SetFolder(run) / name;
}

// A set of `members` in all, the package among them, each a flat colour
// (red, green, blue round and round).
void WriteSet(const ScreenRun& run, int members) {
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  WriteFile(run.packageFile(), ColourPackage(colours[0]));
  fs::create_directory(SetFolder(run));
  for (int member = 2; member <= members; ++member)
    WriteFile(MemberFile(run, member), ColourPackage(colours[(member - 1) % 3]));
}

// Something that happens during start `start` (0 the first), `atMs` after it.
struct SetEvent {
  enum Kind { RemoveMember, RemoveShownMember, FocusAway, FocusBack };
  int start;
  uint64_t atMs;
  Kind kind;
  int member = 0;  // RemoveMember's
};

struct OrderCase {
  const char* name;
  // Raw settings values written before the first start; -1: none written.
  long long order;
  long long minutes;
  int members;
  std::vector<uint64_t> startMs;  // how long each start runs
  std::vector<SetEvent> events;
  // The member shown halfway through each member's time, start after start.
  std::vector<int> expected;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class SetOrder : public ::testing::TestWithParam<OrderCase> {};

// Starts the saver again and again as idle spells would, looking at the
// member halfway through each member's time: it never shows black, and the
// members follow each other as the case expects.
TEST_P(SetOrder, MembersFollowAcrossStarts) {
  const OrderCase& c = GetParam();
  ScreenRun run(160, 120);
  WriteSet(run, c.members);
  if (c.order >= 0) WriteSetting("Set order", DWORD(c.order));
  if (c.minutes >= 0) WriteSetting("Set minutes", DWORD(c.minutes));
  uint64_t interval = (c.minutes >= 1 && c.minutes <= 60 ? uint64_t(c.minutes) : 1) * 60000;
  std::vector<int> shown;
  for (size_t start = 0; start < c.startMs.size(); ++start) {
    if (start > 0) run.Again();
    SettleSteps(run, interval, c.startMs[start]);
    for (const SetEvent& event : c.events) {
      if (event.start != int(start)) continue;
      run.At(event.atMs, [&run, event] {
        // What was being decoded has been: a removal comes after it.
        if (event.kind == SetEvent::RemoveMember || event.kind == SetEvent::RemoveShownMember) AwaitPreparations();
        if (event.kind == SetEvent::RemoveMember) fs::remove(MemberFile(run, event.member));
        if (event.kind == SetEvent::RemoveShownMember) fs::remove(MemberFile(run, ShownMember()));
        if (event.kind == SetEvent::FocusAway) SetFocus(nullptr);
        if (event.kind == SetEvent::FocusBack) SetFocus(saverHost.saverWindow);
      });
    }
    for (uint64_t at = interval / 2; at < c.startMs[start]; at += interval)
      run.At(at, [&run, &shown, at] {
        EXPECT_NE(MiddleColour(run), '?') << "a black screen at " << at << " ms";
        shown.push_back(ShownMember());
      });
    EXPECT_EQ(run.Run(c.startMs[start]), 0);
  }
  EXPECT_EQ(shown, c.expected);
}

using E = SetEvent;
const OrderCase kOrders[] = {
    // The first start shows the package; each later one goes on after the
    // member shown last, round the set.
    {"InTurnResumesAcrossStartsAndWraps", 0, 1, 3, {40000, 40000, 40000, 40000}, {}, {1, 2, 3, 1}},
    // A member stepped to just before the end counts as shown.
    {"InTurnGoesOnAfterTheLastStep", -1, -1, 4, {130000, 40000}, {}, {1, 2, 4}},
    {"OneMinuteStepsAtSixtySeconds", 0, 1, 5, {250000}, {}, {1, 2, 3, 4}},
    {"FiveMinutesStepAtThreeHundredSeconds", 0, 5, 3, {910000}, {}, {1, 2, 3}},
    // Hand-edited values out of range: in turn, a minute each.
    {"UnknownOrderAndMinutesReadAsTheDefaults", 7, 0, 3, {130000, 40000}, {}, {1, 2, 1}},
    {"MinutesAboveSixtyReadAsOne", 0, 61, 3, {130000}, {}, {1, 2}},
    // Member 3 goes before its turn: passed over, during the run and at the
    // next start (after member 2, shown at the step at 240 s).
    {"ARemovedMemberIsPassedOver", 0, 1, 4, {250000, 40000}, {{0, 70000, E::RemoveMember, 3}}, {1, 2, 4, 1, 4}},
    // Removed once its pictures were decoded for the step: they show (no
    // black screen), and the next start goes on after it.
    {"AMemberRemovedAfterItsDecodeStillShows", 0, 1, 4, {130000, 40000},
     {{0, 50000, E::RemoveMember, 2}, {0, 110000, E::RemoveMember, 3}}, {1, 2, 4}},
    // The member shown goes, then the focus: the scene built anew starts
    // from the next member that opens, and the set goes on from there.
    {"ARemovedShownMemberIsPassedOverAcrossAFocusLoss", 0, 1, 4, {190000},
     {{0, 70000, E::RemoveShownMember}, {0, 80000, E::FocusAway}, {0, 81000, E::FocusBack}}, {1, 3, 4}},
    // The focus goes while the next member is being prepared; the step
    // after the scene's return prepares it then.
    {"APreparationLostWithTheFocusIsMadeAtTheStep", 0, 1, 4, {190000},
     {{0, 100000, E::RemoveMember, 3}, {0, 106000, E::FocusAway}, {0, 107000, E::FocusBack}}, {1, 2, 4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& test) { return std::string(test.param.name); });

// Shuffled: every member once a round, a new order each round, never the
// same member twice in a row, also at a round's seam and across starts
// (the round under way is kept).
TEST(PhotoSet, ShuffledVisitsEveryMemberOnceARound) {
  constexpr int kMembers = 5;
  ScreenRun run(160, 120);
  WriteSet(run, kMembers);
  WriteSetting("Set order", 1);
  std::vector<int> shown;
  // Four rounds over three starts, the seams of starts inside rounds.
  const uint64_t starts[] = {7 * 60000 - 10000, 6 * 60000 - 10000, 7 * 60000 - 10000};
  for (size_t start = 0; start < std::size(starts); ++start) {
    if (start > 0) run.Again();
    SettleSteps(run, 60000, starts[start]);
    for (uint64_t at = 30000; at < starts[start]; at += 60000) run.At(at, [&shown] { shown.push_back(ShownMember()); });
    EXPECT_EQ(run.Run(starts[start]), 0);
  }
  ASSERT_EQ(shown.size(), 4u * kMembers);
  EXPECT_EQ(shown.front(), 1) << "the first start shows the package itself";
  std::set<std::vector<int>> orders;
  for (size_t round = 0; round < 4; ++round) {
    std::vector<int> order(shown.begin() + std::ptrdiff_t(round * kMembers),
                           shown.begin() + std::ptrdiff_t((round + 1) * kMembers));
    orders.insert(order);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5})) << "round " << round;
  }
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "at turn " << i;
  // Four rounds of five members all in one order would be no shuffle.
  EXPECT_GT(orders.size(), 1u);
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
