// Eight hours of the full-screen saver on the virtual clock: the keyboard
// focus goes away and comes back every minute (the scene window goes and is
// built again each time), the banner scrolls, and a list of songs plays
// round and round. Once the run has settled, nothing the layer hands out may
// pile up: the live handles of every kind, the GL contexts and surfaces and
// the open descriptors are the same at the end as after the first hour, and
// the heap and resident memory stay within a small slack.
//
// The package asks for the slow frame timer (a frame every 1.2 s instead of
// every 25 ms), so eight hours take seconds of wall time; every frame still
// goes the whole way through the scene's drawing, the swap and the screen.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/banner.h"
#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/live_objects.h"
#include "platform/mci_trace.h"
#include "screen_run.h"
#include "song_writer.h"
#include "songs/songs.h"
#include "tests/support/resident_memory.h"

namespace {

using namespace saver_test;

using test_support::kSanitizedHeap;

constexpr uint64_t kMinute = 60 * 1000;
constexpr uint64_t kHour = 60 * kMinute;
constexpr uint64_t kRunLength = 8 * kHour;
// The focus goes at the top of every minute and comes back a second later;
// the scene is built again a second after that. The scene is checked half a
// minute in, drawing with a song playing; the readings are taken while the
// focus is away, when the scene and its songs are gone and what is left is
// what the saver keeps for the whole run (a wave song holds its file open
// while it plays and a MIDI song does not, so readings taken with a song
// playing would differ by which one it is).
constexpr uint64_t kFocusAway = 1000;
constexpr uint64_t kReadingAt = kFocusAway / 2;
constexpr uint64_t kSceneCheckAt = 30 * 1000;
// The first hour settles what a run keeps for good (the song devices' trace
// of the latest calls fills within it).
constexpr uint64_t kWarmUp = 1 * kHour;
// The heap and the resident set move a little with where the allocator
// happens to be (over seven hours of this run: a few kilobytes either way);
// a leak of a small block a minute could hide in this, one a song (about ten
// thousand songs) or a frame (twenty-four thousand) could not.
constexpr long kHeapSlackBytes = 64 * 1024;
constexpr long kResidentSlackKilobytes = 1024;

constexpr uint32_t kPanelColour = 0xC00000;

struct Reading {
  uint64_t at;
  platform::LiveObjects live;
  long heapBytes;  // in use, from the heap and from mappings of its own
  long residentKilobytes;
};

Reading TakeReading(uint64_t at) {
  struct mallinfo2 heap = mallinfo2();
  return Reading{at, platform::CountLiveObjects(), long(heap.uordblks + heap.hblkhd),
                 test_support::ResidentKilobytes()};
}

void Print(const Reading& r) {
  std::printf("  %5.2f h: heap %ld bytes, resident %ld kB; %s\n", double(r.at) / kHour, r.heapBytes,
              r.residentKilobytes, platform::DescribeLiveObjects(r.live).c_str());
}

// Songs of a few seconds beside the package: wave files of several lengths
// and a MIDI tune, so the list goes round many times a minute. The "_" as
// the fourth character has the list reshuffled at every pass.
std::vector<std::string> WriteSongs(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  const double kWaveSeconds[] = {1.0, 1.5, 2.0, 3.0};
  for (double seconds : kWaveSeconds) {
    std::string name = "juk_" + std::to_string(names.size() + 1) + "000.wav";
    EXPECT_TRUE(demo_songs::WriteWav((folder / name).string(), demo_songs::Chimes(seconds, 11025, 0.25), 11025));
    names.push_back(name);
  }
  names.push_back("juk_5000.mid");
  EXPECT_TRUE(demo_songs::WriteMidi((folder / names.back()).string(), demo_songs::Scale(8), 250000, {0}));
  return names;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

TEST(SaverSoak, EightHoursOfFocusChangesAndSongsLeaveNothingBehind) {
  ScreenRun run(160, 120);
  PackageContents contents = PanelPackage("Eight hours of Glimmer", kPanelColour);
  contents.settings[8] = 1;  // the slow frame timer
  run.WritePackage(contents);
  std::vector<std::string> songs = WriteSongs(std::filesystem::path(run.packageFile()).parent_path());

  std::vector<Reading> readings;
  int rebuilt = 0, drawn = 0, playing = 0;
  HWND lastScene = nullptr;
  for (uint64_t minute = 0; minute * kMinute < kRunLength; ++minute) {
    uint64_t top = minute * kMinute;
    if (minute > 0) {
      run.At(top, [] { SetFocus(nullptr); });
      if ((top >= kWarmUp && top % kHour == 0) || top + kMinute >= kRunLength)
        run.At(top + kReadingAt, [&, top] { readings.push_back(TakeReading(top + kReadingAt)); });
      run.At(top + kFocusAway, [] { SetFocus(saverHost.saverWindow); });
    }
    run.At(top + kSceneCheckAt, [&] {
      // The scene is back, new, drawing its panel, and a song plays.
      if (IsWindow(Screen().sceneWindow) && Screen().sceneWindow != lastScene) ++rebuilt;
      lastScene = Screen().sceneWindow;
      drawn += Pixel(run.width() / 2, (run.height() - Screen().banner.bannerHeight) / 2) == kPanelColour ? 1 : 0;
      playing += songPlayer.songDevice != 0 ? 1 : 0;
    });
  }
  // Each hour from the first on, and in the last minute.
  const int readingsPlanned = int(kRunLength / kHour) - int(kWarmUp / kHour) + 1;

  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run.Run(kRunLength), 0);
  double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const int minutes = int(kRunLength / kMinute);
  EXPECT_EQ(rebuilt, minutes) << "a scene each minute";
  EXPECT_EQ(drawn, minutes) << "minutes in which the panel was on the screen";
  EXPECT_EQ(playing, minutes) << "minutes in which a song played";
  // The latest songs opened: every one of the list, many times over.
  std::map<std::string, int> opened;
  for (const platform::MciCall& call : platform::MciCalls())
    if (call.command == MCI_OPEN && call.result == 0) ++opened[BaseName(call.element)];
  for (const std::string& song : songs) EXPECT_GE(opened[song], 20) << song << " among the latest songs opened";

  ASSERT_EQ(int(readings.size()), readingsPlanned);
  std::printf("eight hours of saver time in %.1f s of wall time; readings each hour from the first, and at the end:\n",
              wallSeconds);
  for (const Reading& r : readings) Print(r);
  const Reading& settled = readings.front();
  const Reading& end = readings.back();
  EXPECT_EQ(end.live, settled.live) << "live handles, GL objects and open descriptors";
  std::printf("over %.2f h: heap %+ld bytes (slack %ld), resident %+ld kB (slack %ld)%s\n",
              double(end.at - settled.at) / kHour, end.heapBytes - settled.heapBytes, kHeapSlackBytes,
              end.residentKilobytes - settled.residentKilobytes, kResidentSlackKilobytes,
              kSanitizedHeap ? "; not held to them under AddressSanitizer" : "");
  if (!kSanitizedHeap) {
    EXPECT_LT(end.heapBytes - settled.heapBytes, kHeapSlackBytes) << "heap in use grew";
    EXPECT_LT(end.residentKilobytes - settled.residentKilobytes, kResidentSlackKilobytes) << "resident memory grew";
  }
  // With the focus away the scene has gone with its GL context and its
  // songs; the saver window stays.
  EXPECT_GE(end.live.windows, 1);
  EXPECT_EQ(end.live.glContexts, 0);
  EXPECT_EQ(end.live.mciDevices, 0);
}

}  // namespace
