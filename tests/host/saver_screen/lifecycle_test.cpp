// The saver's scene goes and comes back with the focus many times in one
// run: nothing may pile up.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <memory>
#include <type_traits>

#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/handle_table.h"
#include "saver_run.h"
#include "tests/support/resident_memory.h"
#include "scene/scene_state.h"

namespace {

using namespace saver_test;

using test_support::ResidentKilobytes;

int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
  }
  return count;
}

// Live layer handles of one kind. The layer numbers each kind's handles
// upwards (platform/handle_table.h), so every handle made so far has a
// serial no higher than `top`; `alive` tells a live one by a call that
// fails for any other.
template <typename Alive>
int LiveHandles(platform::HandleKind kind, uintptr_t top, Alive alive) {
  int live = 0;
  for (uintptr_t serial = 1; serial <= top; ++serial) live += alive(platform::MakeHandle(kind, serial)) ? 1 : 0;
  return live;
}

uintptr_t SerialOf(uintptr_t handle) { return handle & platform::kHandleSerialMask; }

template <typename Handle>
Handle AsHandle(uintptr_t value) {
  if constexpr (std::is_pointer_v<Handle>) {
    return reinterpret_cast<Handle>(value);
  } else {
    return static_cast<Handle>(value);
  }
}

// How many windows, device contexts, GDI objects and open files the layer
// holds now.
struct Census {
  int windows, deviceContexts, gdiObjects, files;
};

Census TakeCensus() {
  using platform::HandleKind;
  using platform::HandleValue;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  uintptr_t gdiTop = SerialOf(HandleValue(brush));
  DeleteObject(brush);
  HDC screen = GetDC(nullptr);
  uintptr_t dcTop = SerialOf(HandleValue(screen));
  ReleaseDC(nullptr, screen);
  // No window is made between the scene window and the census but the
  // saver's own.
  uintptr_t windowTop = SerialOf(HandleValue(sceneWindow)) + 8;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  HFILE file = _lopen(self, OF_READ);
  uintptr_t fileTop = SerialOf(HandleValue(file));
  _lclose(file);
  Census census;
  census.windows = LiveHandles(HandleKind::kWindow, windowTop,
                               [](uintptr_t h) { return IsWindow(AsHandle<HWND>(h)) != FALSE; });
  census.deviceContexts = LiveHandles(HandleKind::kDeviceContext, dcTop,
                                      [](uintptr_t h) { return GetDeviceCaps(AsHandle<HDC>(h), PLANES) != 0; });
  census.gdiObjects = LiveHandles(HandleKind::kGdiObject, gdiTop,
                                  [](uintptr_t h) { return GetObjectType(AsHandle<HGDIOBJ>(h)) != 0; });
  census.files = LiveHandles(HandleKind::kFile, fileTop, [](uintptr_t h) {
    return _llseek(AsHandle<HFILE>(h), 0, FILE_CURRENT) != HFILE_ERROR;
  });
  return census;
}

// What one scene window held, to be checked once it is gone.
struct Held {
  HWND window;
  HGLRC context;
  HPALETTE palette;
  std::vector<HBITMAP> bitmaps;
};

Held WhatTheSceneHolds() {
  Held held{sceneWindow, sceneContext, scenePalette, {}};
  for (HBITMAP bitmap : textureBitmap)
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
  SaverRun run(96, 72);
  PackageContents contents = PanelPackage("Glimmer");
  // Two pictures of 128 x 128: a texture kept each time (64 KB) would add
  // tens of megabytes.
  contents.settings[0] = 2;
  contents.pictures = {ColourPicture(0xC00000, 128), ColourPicture(0x00C000, 128)};
  run.WritePackage(contents);
  const int kCycles = 1000;
  const uint64_t kCycle = 1200;  // lost at 0, back at 100, scene again at 1100
  long settledMemory = 0;
  int settledDescriptors = 0;
  int rebuilt = 0;
  Census settledHandles{};
  uintptr_t lastContext = 0;
  auto held = std::make_shared<Held>();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    uint64_t start = 2000 + kCycle * uint64_t(cycle);
    run.At(start, [=] {
      ASSERT_TRUE(IsWindow(sceneWindow)) << "cycle " << cycle;
      *held = WhatTheSceneHolds();
      SetFocus(nullptr);
    });
    run.At(start + 1, [=] {
      if (cycle % 50 == 0) ExpectReleased(*held);
    });
    run.At(start + 100, [] { SetFocus(saverWindow); });
    run.At(start + 1101, [&, cycle] {
      if (IsWindow(sceneWindow) && sceneWindow != held->window) ++rebuilt;
      if (cycle == 99) {
        settledMemory = ResidentKilobytes();
        settledDescriptors = OpenDescriptors();
        settledHandles = TakeCensus();
      }
      if (cycle == kCycles - 1) {
        Census now = TakeCensus();
        EXPECT_EQ(now.windows, settledHandles.windows);
        EXPECT_EQ(now.deviceContexts, settledHandles.deviceContexts);
        EXPECT_EQ(now.gdiObjects, settledHandles.gdiObjects);
        EXPECT_EQ(now.files, settledHandles.files);
        printf("live layer handles after cycles 100 and 1000: %d and %d windows, %d and %d device contexts, "
               "%d and %d GDI objects, %d and %d files\n",
               settledHandles.windows, now.windows, settledHandles.deviceContexts, now.deviceContexts,
               settledHandles.gdiObjects, now.gdiObjects, settledHandles.files, now.files);
        lastContext = platform::HandleValue(sceneContext);
      }
    });
  }
  EXPECT_EQ(run.Run(2000 + kCycle * kCycles + 100), 0);
  EXPECT_EQ(rebuilt, kCycles);
  long grown = ResidentKilobytes() - settledMemory;
  printf("resident memory over cycles 100 to 1000: %+ld kB\n", grown);
  EXPECT_LT(grown, 8 * 1024) << "resident memory grew by " << grown << " kB over 900 cycles";
  EXPECT_EQ(OpenDescriptors(), settledDescriptors) << "open files, GL devices and sockets";
  // Once the saver has ended, no GL context of its thousand scenes is left.
  ASSERT_NE(lastContext, 0u);
  EXPECT_EQ(LiveHandles(platform::HandleKind::kGlContext, SerialOf(lastContext) + 8,
                        [](uintptr_t h) { return wglDeleteContext(AsHandle<HGLRC>(h)) != FALSE; }),
            0);
}

}  // namespace
