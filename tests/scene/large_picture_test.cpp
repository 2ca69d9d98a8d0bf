// Very large and very long pictures: each loads within the texture budget
// and shows on its face. The picture shows on a panel facing the viewer, in
// a flat colour, so the centre of the screen tells that it arrived; the
// process's peak resident memory, reset before each load, tells what the
// load cost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "scene/scene_state.h"
#include "scene/textures.h"
#include "scene_window_fixture.h"

namespace {

using scene_test::SceneHost;

long StatusKilobytes(const char* field) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long kilobytes = -1;
  size_t length = strlen(field);
  while (status != nullptr && fgets(line, sizeof line, status) != nullptr)
    if (strncmp(line, field, length) == 0 && line[length] == ':') {
      sscanf(line + length + 1, "%ld", &kilobytes);
      break;
    }
  if (status != nullptr) fclose(status);
  return kilobytes;
}

// Sets the peak resident size back to the present one (Linux 4.0 and later).
bool ResetPeak() {
  FILE* clear = fopen("/proc/self/clear_refs", "w");
  if (clear == nullptr) return false;
  bool written = fputs("5", clear) >= 0;
  return fclose(clear) == 0 && written;
}

struct Case {
  const char* name;
  unsigned width, height;
  uint32_t colour;
  // What the load may add to the peak resident size, in megabytes. A picture
  // whose short side the texture shows whole is held once at full size
  // while it loads (3 bytes a pixel); every other one decodes at a reduced
  // scale.
  long mostMegabytes;
};

// On a 640 x 480 screen a texture is at most 1024 texels square (twice the
// longer side, a power of two): 4 MB, 5.3 MB with its smaller levels.
TEST(LargePictures, LoadWithinTheBudgetAndShowOnTheirFace) {
  SceneHost host(640, 480);
  const Case cases[] = {
      {"1 x 65000", 1, 65000, 0xC02020, 48},
      {"65000 x 1000", 65000, 1000, 0x20C020, 48 + 65000l * 1000 * 3 / (1 << 20)},
      {"8192 x 8192", 8192, 8192, 0x2020C0, 48},
      {"64 megapixels (9248 x 6936)", 9248, 6936, 0xC0C020, 48},
  };
  ASSERT_TRUE(ResetPeak()) << "no way to reset the peak resident size";
  // The first scene also starts the GL implementation; that is no load's cost.
  host.WritePackage(scene_test::ScenePackage(1, {0x808080}));
  ASSERT_TRUE(host.CreateScene());
  host.Run(25);
  host.DestroyScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      PackageContents contents = scene_test::ScenePackage(1, {});
      contents.pictures = {scene_test::ColourPicture(c.colour, c.width, c.height)};
      host.WritePackage(contents);
    }
    ASSERT_TRUE(ResetPeak());
    long before = StatusKilobytes("VmRSS");
    ASSERT_TRUE(host.CreateScene());
    host.Run(25);
    long grown = StatusKilobytes("VmHWM") - before;
    EXPECT_LE(grown, c.mostMegabytes * 1024) << "the load added " << grown / 1024 << " MB at its peak";
    ASSERT_NE(host.state(), nullptr);
    int edge = host.state()->textureEdge[0];
    EXPECT_GT(edge, 0);
    EXPECT_LE(edge, TextureEdgeLimit(host.scene()));
    EXPECT_LE(size_t(edge) * size_t(edge) * 4, kTextureBudgetBytes);
    EXPECT_TRUE(scene_test::Near(host.Centre(), c.colour)) << std::hex << host.Centre();
    printf("%-30s edge %5d, peak grew by %ld MB\n", c.name, edge, grown / 1024);
    host.DestroyScene();
  }
}

// The edge limit: the power of two nearest (by ratio) to 1.28 times the
// window's height, and never beyond the budget; the width plays no part.
TEST(LargePictures, EdgeLimitFollowsTheWindowsHeightAndTheBudget) {
  SceneHost host(640, 480);
  host.WritePackage(scene_test::ScenePackage(1, {0x808080}));
  ASSERT_TRUE(host.CreateScene());
  EXPECT_EQ(TextureEdgeLimit(host.scene()), 512);
  struct {
    int width, height, limit;
  } const cases[] = {
      {1920, 1080, 1024}, {2560, 1440, 2048}, {3440, 1440, 2048}, {1024, 768, 1024}, {1280, 1024, 1024},
      {1280, 720, 1024},  {1024, 752, 1024},  {1920, 1200, 2048}, {2560, 1600, 2048}, {3840, 2160, 2048},
      {9000, 100, 128},   {150, 100, 128},    {100, 9000, 4096},  {100, 1, 1},
  };
  for (const auto& c : cases) {
    HWND window = CreateWindowExA(0, "SceneTestSaver", "", WS_POPUP, 0, 0, c.width, c.height, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextureEdgeLimit(window), c.limit) << c.width << "x" << c.height << " (8192 is above the budget's 4096)";
    DestroyWindow(window);
  }
}

}  // namespace
