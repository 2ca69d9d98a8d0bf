// The textures a full-screen saver makes are those of the screen it covers:
// a banner line that shortens the scene window does not make them smaller.
// One 2048 x 1536 picture on a panel; its texture's edge is read from the
// scene once the saver shows it.
#include <gtest/gtest.h>

#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "scene/scene_state.h"
#include "scene/scene_window.h"
#include "screen_run.h"

namespace {

using namespace saver_test;

struct EdgeCase {
  const char* name;
  int width, height;
  std::string banner;
  int edge;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class SaverTextureEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SaverTextureEdge, FollowsTheScreenNotTheBannerLine) {
  const EdgeCase& c = GetParam();
  ScreenRun run(c.width, c.height);
  PackageContents contents = PanelPackage(c.banner);
  contents.pictures = {test_support::ColourPicture(0xC00000, 2048, 1536)};
  run.WritePackage(contents);
  bool checked = false;
  run.At(3000, [&] {
    ASSERT_TRUE(IsWindow(Screen().sceneWindow));
    RECT client;
    GetClientRect(Screen().sceneWindow, &client);
    EXPECT_EQ(client.bottom < c.height, !c.banner.empty()) << "a banner line shortens the scene window";
    const Scene* scene = SceneOf(Screen().sceneWindow);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->textureEdge[0], c.edge);
    checked = true;
  });
  EXPECT_EQ(run.Run(4000), 0);
  EXPECT_TRUE(checked);
}

// The picture's own edge is 1024 (its mean side 1792, down to a power of
// two); a 480-line screen's faces are never large enough for more than 512.
const EdgeCase kEdgeCases[] = {
    {"Screen1024x768WithBanner", 1024, 768, "Glimmer", 1024},
    {"Screen1366x768WithBanner", 1366, 768, "Glimmer", 1024},
    {"Screen1280x720WithBanner", 1280, 720, "Glimmer", 1024},
    {"Screen1024x768NoBanner", 1024, 768, "", 1024},
    {"Screen640x480WithBanner", 640, 480, "Glimmer", 512},
};

INSTANTIATE_TEST_SUITE_P(Screens, SaverTextureEdge, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
