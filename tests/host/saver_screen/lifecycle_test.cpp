// The saver's scene goes and comes back with the focus many times in one
// run: nothing may pile up.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/live_objects.h"
#include "screen_run.h"
#include "tests/support/resident_memory.h"
#include "scene/scene_state.h"
#include "scene/scene_window.h"

namespace {

using namespace saver_test;

using test_support::kSanitizedHeap;
using test_support::ResidentKilobytes;

// What one scene window held, to be checked once it is gone.
struct Held {
  HWND window;
  HGLRC context;
  HPALETTE palette;
  std::vector<HBITMAP> bitmaps;
};

Held WhatTheSceneHolds() {
  const Scene* scene = SceneOf(Screen().sceneWindow);
  if (scene == nullptr) {
    ADD_FAILURE() << "the scene window has no scene";
    return Held{Screen().sceneWindow, nullptr, nullptr, {}};
  }
  Held held{Screen().sceneWindow, scene->sceneContext, scene->scenePalette, {}};
  for (HBITMAP bitmap : scene->textureBitmap)
    if (bitmap != nullptr) held.bitmaps.push_back(bitmap);
  return held;
}

void ExpectReleased(const Held& held) {
  EXPECT_FALSE(IsWindow(held.window));
  EXPECT_FALSE(wglDeleteContext(held.context)) << "the GL context is still alive";
  if (held.palette != nullptr) {
    EXPECT_EQ(GetObjectType(held.palette), 0u) << "the palette is still alive";
  }
  for (HBITMAP bitmap : held.bitmaps) EXPECT_EQ(GetObjectType(bitmap), 0u) << "a DIB section is still alive";
}

// 1000 times the focus goes and comes back a second later: each scene
// window is released whole, and nothing piles up over the run.
TEST(SaverScreenLifecycle, ThousandFocusCyclesLeaveNothingBehind) {
  ScreenRun run(96, 72);
  PackageContents contents = PanelPackage("Glimmer");
  // Two pictures of 128 x 128: a texture kept each time (64 KB) would add
  // tens of megabytes.
  contents.settings[0] = 2;
  contents.pictures = {ColourPicture(0xC00000, 128), ColourPicture(0x00C000, 128)};
  run.WritePackage(contents);
  const int kCycles = 1000;
  const uint64_t kCycle = 1200;  // lost at 0, back at 100, scene again at 1100
  long settledMemory = 0;
  int rebuilt = 0;
  platform::LiveObjects settled{};
  auto held = std::make_shared<Held>();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    uint64_t start = 2000 + kCycle * uint64_t(cycle);
    run.At(start, [=] {
      ASSERT_TRUE(IsWindow(Screen().sceneWindow)) << "cycle " << cycle;
      *held = WhatTheSceneHolds();
      SetFocus(nullptr);
    });
    run.At(start + 1, [=] {
      if (cycle % 50 == 0) ExpectReleased(*held);
    });
    run.At(start + 100, [] { SetFocus(saverHost.saverWindow); });
    run.At(start + 1101, [&, cycle] {
      if (IsWindow(Screen().sceneWindow) && Screen().sceneWindow != held->window) ++rebuilt;
      if (cycle == 99) {
        settledMemory = ResidentKilobytes();
        settled = platform::CountLiveObjects();
      }
      if (cycle == kCycles - 1) {
        platform::LiveObjects now = platform::CountLiveObjects();
        EXPECT_EQ(now, settled) << "live handles of each kind, GL surfaces and open descriptors";
        printf("what the layer holds after cycles 100 and 1000:\n  %s\n  %s\n",
               platform::DescribeLiveObjects(settled).c_str(), platform::DescribeLiveObjects(now).c_str());
      }
    });
  }
  EXPECT_EQ(run.Run(2000 + kCycle * kCycles + 100), 0);
  EXPECT_EQ(rebuilt, kCycles);
  long grown = ResidentKilobytes() - settledMemory;
  printf("resident memory over cycles 100 to 1000: %+ld kB%s\n", grown,
         kSanitizedHeap ? " (not held to a bound under AddressSanitizer)" : "");
  if (!kSanitizedHeap) {
    EXPECT_LT(grown, 8 * 1024) << "resident memory grew by " << grown << " kB over 900 cycles";
  }
  // Once the saver has ended, no GL context of its thousand scenes is left.
  EXPECT_EQ(platform::CountLiveObjects().glContexts, 0);
}

}  // namespace
