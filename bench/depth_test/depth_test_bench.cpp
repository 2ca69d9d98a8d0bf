// Frame cost with the depth test where the copies may overlap (the saver's
// way) against the depth test on in every frame, in the same run: the
// scene's own frame code on a bare EGL pbuffer of 1920 x 1080 (or the size
// given) with a 16-bit depth buffer, six 1024-texel pictures, each frame
// one tick, drawn and finished (glFinish; the swap's read-back costs both
// sides alike and is left out). Measured in alternating rounds; reported:
// CPU ms per frame (every thread, so llvmpipe's workers count), the ratio,
// and the share of frames the saver drew without the test.
#include <GL/gl.h>
#include <stdlib.h>

#include <cstdio>

#include "../bench_clock.h"
#include "scene/copy_places.h"
#include "scene/frame.h"
#include "scene/solid_list.h"
#include "scene_gl_fixture.h"

namespace {

struct Setting {
  const char* name;
  signed char imageCount, satellites, distance, orbitEnabled;
};

// Both sides run the same ticks from the same start.
double Round(scene_test::SceneGl& scene, FrameDepth depth, int startTick, int frames, int* skipped) {
  Scene& state = scene.state();
  state.orbitAngle = state.spinAngleX = state.spinAngleY = state.spinAngleZ = 0;
  for (int i = 0; i < startTick; ++i) AdvanceSceneAngles(state);
  double start = bench::ProcessCpuSeconds();
  for (int i = 0; i < frames; ++i) {
    AdvanceSceneAngles(state);
    DrawSceneFrame(state, depth);
    glFinish();
    if (skipped != nullptr && !CopiesMayOverlap(state, SolidBoundingRadius(state), scene.height())) ++*skipped;
  }
  return bench::ProcessCpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? atoi(argv[1]) : 200;
  int width = 1920, height = 1080;
  if (frames < 10 || (argc > 2 && (sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
                                   width > 8192 || height > 8192))) {
    fprintf(stderr, "usage: bench_depth_test [FRAMES (at least 10)] [WIDTHxHEIGHT]\n");
    return 2;
  }
  const Setting settings[] = {
      {"cube alone, orbiting, near", 6, 0, 0, 1}, {"panel alone, far", 2, 0, 3, 0},  {"three cubes, near", 6, 2, 0, 1},
      {"three cubes, far", 6, 2, 3, 1},           {"three panels, far", 2, 2, 3, 1},
  };
  printf("frame cost at %d x %d, six 1024-texel pictures, %d frames a side in 5 alternating rounds\n", width, height,
         frames);
  printf("%-28s %12s %12s %7s %16s\n", "setting", "depth always", "where needed", "ratio", "frames without");
  for (const Setting& s : settings) {
    scene_test::SceneGl scene(width, height);
    if (!scene.gl().ok()) {
      fprintf(stderr, "bench_depth_test: no bare EGL context\n");
      return 1;
    }
    Scene& state = scene.state();
    state.settings.imageCount = s.imageCount;
    state.settings.satelliteCount = s.satellites;
    state.settings.distanceIndex = s.distance;
    state.settings.orbitEnabled = s.orbitEnabled;
    state.settings.orbitStep = 3;
    state.settings.spinStepX = 2;
    state.settings.spinStepY = 3;
    state.settings.spinStepZ = 1;
    state.tiltAngle = 30;
    for (int slot = 0; slot < kPictureSlots; ++slot) scene.SolidSlot(slot, scene_test::kSlotColour[slot], 1024);
    scene.Build();
    Round(scene, FrameDepth::Always, 0, 5, nullptr);  // warm-up
    Round(scene, FrameDepth::WhereNeeded, 0, 5, nullptr);
    double always = 0, needed = 0;
    int skipped = 0;
    const int kRounds = 5;
    for (int round = 0, done = 0; round < kRounds; ++round) {
      int count = frames / kRounds + (round < frames % kRounds ? 1 : 0);
      always += Round(scene, FrameDepth::Always, done, count, nullptr);
      needed += Round(scene, FrameDepth::WhereNeeded, done, count, &skipped);
      done += count;
    }
    char share[32];
    snprintf(share, sizeof share, "%d%%", skipped * 100 / frames);
    printf("%-28s %12.2f %12.2f %7.2f %16s\n", s.name, always * 1000 / frames, needed * 1000 / frames, needed / always,
           share);
  }
  printf("ratio: where needed / always (CPU ms per frame); below 1 is the saving\n");
  return 0;
}
