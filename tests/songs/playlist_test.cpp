// The order of play: sorted with wrap, shuffled per pass from the shared
// generator seeded to known values, and the rules across a wrap.
#include <set>

#include "platform/mci_trace.h"

#include "song_fixture.h"

namespace {

class Playlist : public SongFixture {
 protected:
  // Song ends as the scene window gets them, `count` times.
  void EndSongs(int count) {
    for (int i = 0; i < count; ++i) {
      SendMessageA(scene_, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, songPlayer.songDevice);
    }
  }

  // The songs played, cut into passes of `size`.
  std::vector<std::vector<std::string>> Passes(size_t size) {
    std::vector<std::string> opened = Opened();
    std::vector<std::vector<std::string>> passes;
    for (size_t at = 0; at + size <= opened.size(); at += size) {
      passes.emplace_back(opened.begin() + at, opened.begin() + at + size);
    }
    return passes;
  }

  void AddShuffled(int count) {
    for (int i = 0; i < count; ++i) {
      AddFile("juk_000" + std::to_string(i) + ".wav", "wav");
    }
  }
};

TEST_F(Playlist, SortedOrderIgnoresCaseAndWraps) {
  AddFile("JUK00003.wav", "wav");
  AddFile("juk00001.wav", "wav");
  AddFile("Juk00002.wav", "wav");
  AddFile("juk123456.wav", "wav");  // six characters after "juk": not a song
  AddFile("notes.txt", "wav");
  CreateScene();
  ASSERT_NE(GetSongList(), nullptr);
  EXPECT_EQ(songPlayer.shuffleSongs, 0);
  EndSongs(6);
  std::vector<std::string> expected = {"juk00001.wav", "Juk00002.wav", "JUK00003.wav", "juk00001.wav",
                                       "Juk00002.wav", "JUK00003.wav", "juk00001.wav"};
  EXPECT_EQ(Opened(), expected);
}

// The list box is the hidden sorted child the scene always asks for.
TEST_F(Playlist, ListBoxIsAHiddenSortedChildOfTheScene) {
  AddFile("juk00001.wav", "wav");
  CreateScene();
  HWND list = GetSongList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE)), 0x40000042u);
  EXPECT_EQ(GetParent(list), scene_);
  EXPECT_EQ(GetDlgCtrlID(list), 729);
  EXPECT_FALSE(IsWindowVisible(list));
  char name[32] = "";
  GetWindowTextA(list, name, sizeof name);
  EXPECT_STREQ(name, "For Songs");
  EXPECT_EQ(songPlayer.songNotifyWindow, scene_);
}

// The first pass of a shuffled list, worked out by hand from the generator's
// known draws (seed 1: 41, 18467, 6334, 26500): each position i swaps with
// draw mod count.
TEST_F(Playlist, FirstPassShuffleForKnownSeeds) {
  struct Case {
    int count;
    unsigned seed;
    std::vector<int> order;
  };
  const Case cases[] = {
      {3, 1, {2, 1, 0}},     // 41%3=2: c b a; 18467%3=2: c a b; 6334%3=1: c b a
      {4, 1, {0, 3, 2, 1}},  // 1: b a c d; 3: b d c a; 2: same; 26500%4=0: a d c b
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    AddShuffled(c.count);
    platform::ClearMciCalls();
    RuntimeSrand(c.seed);
    CreateScene();
    EndSongs(c.count - 1);
    std::vector<std::string> expected;
    for (int i : c.order) expected.push_back("juk_000" + std::to_string(i) + ".wav");
    EXPECT_EQ(Opened(), expected);
    DestroyWindow(saver_);
    saver_ = nullptr;
    for (int i = 0; i < c.count; ++i) std::remove((folder_ + "/juk_000" + std::to_string(i) + ".wav").c_str());
  }
}

TEST_F(Playlist, TwoSongsRepeatTheFirstPassForever) {
  AddShuffled(2);
  std::set<std::vector<std::string>> firstPasses;
  for (unsigned seed : {1u, 2u, 3u, 7u, 12345u, 99999u}) {
    SCOPED_TRACE(seed);
    platform::ClearMciCalls();
    RuntimeSrand(seed);
    CreateScene();
    EndSongs(2 * 30 - 1);
    auto passes = Passes(2);
    ASSERT_EQ(passes.size(), 30u);
    for (const auto& pass : passes) EXPECT_EQ(pass, passes[0]);
    firstPasses.insert(passes[0]);
    DestroyWindow(saver_);
    saver_ = nullptr;
  }
  EXPECT_EQ(firstPasses.size(), 2u);  // the first pass itself is random
}

TEST_F(Playlist, ThreeOrMoreNeverStartAPassWithThePreviousLast) {
  for (int count : {3, 5}) {
    SCOPED_TRACE(count);
    AddShuffled(count);
    platform::ClearMciCalls();
    RuntimeSrand(4242 + count);
    CreateScene();
    const int kPasses = 150;
    EndSongs(count * kPasses - 1);
    auto passes = Passes(count);
    ASSERT_EQ(passes.size(), static_cast<size_t>(kPasses));
    std::set<std::vector<std::string>> orders;
    for (size_t p = 0; p < passes.size(); ++p) {
      EXPECT_EQ(std::set<std::string>(passes[p].begin(), passes[p].end()).size(),
                static_cast<size_t>(count));  // every song once a pass
      if (p > 0) {
        EXPECT_NE(passes[p].front(), passes[p - 1].back()) << "pass " << p;
      }
      orders.insert(passes[p]);
    }
    EXPECT_GT(orders.size(), 2u);  // reshuffled, not one order over and over
    DestroyWindow(saver_);
    saver_ = nullptr;
    for (int i = 0; i < count; ++i) std::remove((folder_ + "/juk_000" + std::to_string(i) + ".wav").c_str());
  }
}

TEST_F(Playlist, SingleSongRepeatsAndIsNeverShuffled) {
  AddFile("juk_only.wav", "wav");
  RuntimeSrand(5);
  int firstDraw = RuntimeRand();
  RuntimeSrand(5);
  CreateScene();
  EXPECT_EQ(songPlayer.shuffleSongs, 1);
  EndSongs(4);
  EXPECT_EQ(Opened(), std::vector<std::string>(5, "juk_only.wav"));
  EXPECT_EQ(RuntimeRand(), firstDraw);  // no draw was taken
}

// Only the first name the directory search returns decides; every matching
// file plays either way.
TEST_F(Playlist, FirstFoundNameDecidesTheShuffle) {
  struct Case {
    std::vector<std::string> names;
    int shuffled;
  };
  const Case cases[] = {
      {{"juk00001.wav", "juk_0002.wav", "juk_0003.wav"}, 0},  // digits come before "_"
      {{"juk_0001.wav", "juk~0002.wav", "juk~0003.wav"}, 1},  // "~" comes after "_"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    for (const std::string& name : c.names) AddFile(name, "wav");
    platform::ClearMciCalls();
    RuntimeSrand(1);
    CreateScene();
    EXPECT_EQ(songPlayer.shuffleSongs, c.shuffled);
    EndSongs(2);
    std::vector<std::string> opened = Opened();
    EXPECT_EQ(std::set<std::string>(opened.begin(), opened.end()),
              std::set<std::string>(c.names.begin(), c.names.end()));
    if (!c.shuffled) {
      EXPECT_EQ(opened, c.names);
    }
    DestroyWindow(saver_);
    saver_ = nullptr;
    for (const std::string& name : c.names) std::remove((folder_ + "/" + name).c_str());
  }
}

}  // namespace
