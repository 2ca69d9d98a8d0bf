// Frames drawn without the depth test where the copies cannot overlap on
// screen: the places the overlap check works from, and the frames, which
// must be the same pixel for pixel as with the test always on.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/copy_places.h"
#include "scene/frame.h"
#include "scene/solid_list.h"
#include "scene_gl_fixture.h"

namespace {

using scene_test::kSlotColour;
using scene_test::SceneGl;

// The centre the check works from against the one GL puts each copy at:
// the model-view matrix's translation after the copy's placement.
TEST(CopyPlaces, CentresAreWhereTheMatricesPutThem) {
  BareGl gl(16, 16);
  ASSERT_TRUE(gl.ok());
  Scene scene{};
  scene.settings.orbitEnabled = 1;
  for (int distance = -1; distance <= 4; ++distance)
    for (unsigned tilt : {0u, 37u, 90u, 271u})
      for (unsigned orbit : {0u, 45u, 133u, 359u})
        for (Copy copy : {Copy::Main, Copy::Satellite1, Copy::Satellite2}) {
          scene.settings.distanceIndex = static_cast<signed char>(distance);
          scene.tiltAngle = tilt;
          scene.orbitAngle = orbit;
          const CopyOrbit& o = OrbitOf(copy);
          glMatrixMode(GL_MODELVIEW);
          glLoadIdentity();
          glTranslated(0, 0, SceneDistance(distance));
          glRotated(tilt, 0, 0, 1);
          glRotated(orbit, o.axis[0], o.axis[1], o.axis[2]);
          glTranslated(o.offset[0], o.offset[1], o.offset[2]);
          double m[16];
          glGetDoublev(GL_MODELVIEW_MATRIX, m);
          EyePoint c = CopyCentre(scene, copy);
          std::string what = "distance " + std::to_string(distance) + " tilt " + std::to_string(tilt) + " orbit " +
                             std::to_string(orbit) + " copy " + std::to_string(int(copy));
          EXPECT_NEAR(c.x, m[12], 1e-4) << what;
          EXPECT_NEAR(c.y, m[13], 1e-4) << what;
          EXPECT_NEAR(c.z, m[14], 1e-4) << what;
        }
}

TEST(CopyPlaces, OverlapFollowsTheCopiesOnScreen) {
  struct Case {
    const char* what;
    signed char imageCount, satellites, orbitEnabled, distance;
    unsigned orbitAngle;
    bool mayOverlap;
  };
  const Case cases[] = {
      // One copy never overlaps itself, however near.
      {"cube alone, near", 6, 0, 0, 0, 0, false},
      {"cube alone, negative satellite count", 6, -3, 1, 0, 90, false},
      // Satellite 1 starts straight behind the main solid at the centre.
      {"satellite 1 behind the centre", 6, 1, 0, 3, 0, true},
      // A quarter turn puts it 7 units to the left: far away, two panels
      // stand apart on screen; two cubes' balls seen from 32 units still
      // come within a pixel of each other.
      {"panels side by side, far", 2, 1, 0, 3, 90, false},
      {"cubes side by side, far", 6, 1, 0, 3, 90, true},
      // Half a turn of the orbit brings the main solid up behind the centre,
      // where satellite 1 stands in front of it.
      {"main orbiting behind satellite 1", 6, 2, 1, 1, 180, true},
  };
  for (const Case& c : cases) {
    Scene scene{};
    scene.settings.imageCount = c.imageCount;
    scene.settings.satelliteCount = c.satellites;
    scene.settings.orbitEnabled = c.orbitEnabled;
    scene.settings.distanceIndex = c.distance;
    scene.orbitAngle = c.orbitAngle;
    EXPECT_EQ(CopiesMayOverlap(scene, SolidBoundingRadius(scene), 120), c.mayOverlap) << c.what;
  }
}

TEST(CopyPlaces, FarthestCopyComesFirst) {
  Scene scene{};
  scene.settings.satelliteCount = 2;
  scene.settings.orbitEnabled = 1;
  // 30 degrees round: satellite 1 (about 18.4 units away) behind the main
  // solid (16.6), satellite 2 in the centre's plane (13.9).
  scene.orbitAngle = 30;
  Copy order[3];
  CopiesFarToNear(scene, order);
  EXPECT_EQ(order[0], Copy::Satellite1);
  EXPECT_EQ(order[1], Copy::Main);
  EXPECT_EQ(order[2], Copy::Satellite2);
  scene.settings.satelliteCount = 0;
  CopiesFarToNear(scene, order);
  EXPECT_EQ(order[0], Copy::Main);
}

// Every solid, every satellite setting, with and without the main orbit, at
// every distance, over animation times spread round the orbit: the frame
// without the depth test where it is not needed is the frame with it.
TEST(CopyOverlapFrame, SameAsWithTheDepthTestAlwaysOn) {
  struct Solid {
    const char* name;
    signed char imageCount;
  };
  const Solid solids[] = {{"panel", 2}, {"pyramid", 5}, {"cube", 6}};
  struct Screen {
    int width, height;
  };
  const Screen screens[] = {{160, 120}, {256, 108}};
  int framesWithout = 0, framesWith = 0;
  for (const Screen& screen : screens)
    for (const Solid& solid : solids) {
      SceneGl scene(screen.width, screen.height);
      Scene& state = scene.state();
      state.settings.imageCount = solid.imageCount;
      for (int slot = 0; slot < kPictureSlots; ++slot)
        if (slot != 3) scene.QuadrantSlot(slot, kSlotColour[slot], kSlotColour[(slot + 1) % 6], 0x808080, 0xFFFFFF);
      scene.Build();
      state.settings.spinStepX = 23;
      state.settings.spinStepY = 41;
      state.settings.spinStepZ = 7;
      state.settings.orbitStep = 29;
      for (signed char satellites : {0, 1, 2})
        for (signed char orbitEnabled : {0, 1})
          for (signed char distance = 0; distance < 4; ++distance)
            for (unsigned tilt : {0u, 137u}) {
              state.settings.satelliteCount = satellites;
              state.settings.orbitEnabled = orbitEnabled;
              state.settings.distanceIndex = distance;
              state.tiltAngle = tilt;
              state.orbitAngle = state.spinAngleX = state.spinAngleY = state.spinAngleZ = 0;
              for (int tick = 0; tick < 13; ++tick) {
                std::vector<uint32_t> with = scene.Frame(FrameDepth::Always);
                std::vector<uint32_t> without = scene.Frame();
                bool skipped = !CopiesMayOverlap(state, SolidBoundingRadius(state), screen.height);
                (skipped ? framesWithout : framesWith)++;
                size_t differ = 0;
                for (size_t i = 0; i < with.size(); ++i) differ += with[i] != without[i] ? 1 : 0;
                EXPECT_EQ(differ, 0u) << solid.name << " at " << screen.width << "x" << screen.height << ", satellites "
                                      << int(satellites) << ", orbit " << int(orbitEnabled) << ", distance "
                                      << int(distance) << ", tilt " << tilt << ", tick " << tick << ": " << differ
                                      << " pixels differ";
                AdvanceSceneAngles(state);
              }
            }
    }
  // Both paths were taken: the comparison compared something.
  EXPECT_GT(framesWithout, 0);
  EXPECT_GT(framesWith, 0);
}

}  // namespace
