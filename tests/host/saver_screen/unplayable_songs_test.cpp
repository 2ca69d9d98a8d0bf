// A saver whose package lies beside hundreds of song files that cannot be
// played (empty files named for the sequencer) still shows its first frame
// within a second and ends within half a second of a key, at the start and
// when its one playable song ends and the search for the next begins.
//
// The virtual clock stands still while the window thread works, so each
// hand-over of a file to the decoder is charged a tenth of a second on it:
// what one costs on a real machine when the synthesizer loads its sound font.
// A saver that gave the decoder every unplayable file, or searched the whole
// list in one go, would be late here by seconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/saver_host.h"
#include "platform/clock.h"
#include "platform/mci_trace.h"
#include "platform/scheduler.h"
#include "platform/testing.h"
#include "screen_run.h"
#include "song_writer.h"
#include "songs/songs.h"

namespace {

using namespace saver_test;

constexpr uint64_t kDecoderLoadMs = 100;
constexpr uint32_t kPanelColour = 0xC00000;
constexpr uint64_t kSongMs = 1000;  // the playable song's length
constexpr uint64_t kRunEndMs = 120 * 1000;  // the test ends a saver no key ended

enum class KeyAt { kOneSecondIn, kFirstSongEnd, kTwoSecondsAfterIt };

struct UnplayableCase {
  const char* name;
  bool playable;   // juk00001.wav plays for a second; the rest are empty
  int unplayable;
  KeyAt key;
};

void PrintTo(const UnplayableCase& c, std::ostream* out) { *out << c.name; }

std::string SongName(int i, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "juk%05d.%s", i, extension);
  return name;
}

class UnplayableSongs : public ::testing::TestWithParam<UnplayableCase> {
 protected:
  ~UnplayableSongs() override { platform::ChargeMciDecoderLoads(0); }
};

TEST_P(UnplayableSongs, FirstFrameAndKeyStayPrompt) {
  const UnplayableCase& c = GetParam();
  ScreenRun run(160, 120);
  run.WritePackage(PanelPackage("", kPanelColour));
  std::filesystem::path folder = std::filesystem::path(run.packageFile()).parent_path();
  int first = 1;
  if (c.playable) {
    ASSERT_TRUE(demo_songs::WriteWav((folder / SongName(first++, "wav")).string(),
                                     demo_songs::Chimes(kSongMs / 1000.0, 11025, 0.25), 11025));
  }
  for (int i = 0; i < c.unplayable; ++i) std::ofstream(folder / SongName(first + i, "mid"));
  platform::ChargeMciDecoderLoads(kDecoderLoadMs);

  // The first moment the panel is on the screen, looked for every 10 ms.
  long firstFrameAt = -1;
  for (uint64_t at = 0; at <= 2000; at += 10) {
    run.At(at, [&] {
      bool drawn = Pixel(80, 60) == kPanelColour;
      if (firstFrameAt < 0 && drawn) firstFrameAt = long(platform::ClockNow() - kStart);
    });
  }
  // The key, and where the playable song stands when it comes.
  uint64_t keyAt = 0;  // on the clock
  bool playingAtKey = false;
  auto pressKey = [&] {
    playingAtKey = songPlayer.songDevice != 0;
    platform::InjectKey('A', true);
    platform::InjectKey('A', false);
  };
  if (c.key == KeyAt::kOneSecondIn) {
    keyAt = kStart + 1000;
    run.At(1000, pressKey);
  } else {
    // The song's end is its play's time and its length on the clock; the key
    // comes with the end, or two seconds after.
    run.At(500, [&] {
      for (const platform::MciCall& call : platform::MciCalls()) {
        if (call.command == MCI_PLAY && call.result == 0) keyAt = call.at + kSongMs;
      }
      if (c.key == KeyAt::kTwoSecondsAfterIt) keyAt += 2000;
      platform::ScheduleEvent(keyAt, pressKey);
    });
  }

  EXPECT_EQ(run.Run(kRunEndMs), 0);
  uint64_t endedAt = platform::ClockNow();
  ASSERT_NE(keyAt, 0u) << "the playable song never played";
  EXPECT_GE(firstFrameAt, 0) << "no frame in the first two seconds";
  EXPECT_LE(firstFrameAt, 1000);
  EXPECT_LE(endedAt - keyAt, 500u) << "the key came " << keyAt - kStart << " ms in";
  if (c.key == KeyAt::kTwoSecondsAfterIt) {
    EXPECT_TRUE(playingAtKey) << "the search never came round again";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Songs, UnplayableSongs,
    ::testing::Values(UnplayableCase{"HundredUnplayable", false, 100, KeyAt::kOneSecondIn},
                      UnplayableCase{"OnePlayableThenMany_KeyAtItsEnd", true, 299, KeyAt::kFirstSongEnd},
                      UnplayableCase{"OnePlayableThenMany_KeyOnceItPlaysAgain", true, 299,
                                     KeyAt::kTwoSecondsAfterIt}),
    [](const ::testing::TestParamInfo<UnplayableCase>& p) { return std::string(p.param.name); });

}  // namespace
