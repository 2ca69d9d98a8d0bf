#include "scene/frame.h"

#include <GL/glu.h>

#include "scene/copy_places.h"
#include "scene/drawn_box.h"
#include "scene/scene_state.h"
#include "scene/solid_list.h"

const double distanceTable[4] = {-12.0, -22.0, -26.0, -32.0};
const float lightPosition[4] = {0.0f, 0.0f, 10.0f, 1.0f};

namespace {

constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 50.0;
constexpr double kSatelliteHalfTurn = 180.0;

void Spin(const Scene& scene) {
  glRotated(double(scene.spinAngleX), 1, 0, 0);
  glRotated(double(scene.spinAngleY), 0, 1, 0);
  glRotated(double(scene.spinAngleZ), 0, 0, 1);
}

// One copy: to the centre, round its own circle (all three circles turned by
// the tilt), the light set in that frame so it does not spin with the copy,
// then the copy's own half turn and the shared spin. The window box the
// copy covers is added to `drawn`.
void DrawCopy(const Scene& scene, Copy copy, RECT* drawn) {
  glLoadIdentity();
  glTranslated(0, 0, SceneDistance(scene.settings.distanceIndex));
  if (CopyOrbits(scene, copy)) {
    const CopyOrbit& orbit = OrbitOf(copy);
    glRotated(double(scene.tiltAngle), 0, 0, 1);
    glRotated(double(scene.orbitAngle), orbit.axis[0], orbit.axis[1], orbit.axis[2]);
    glTranslated(orbit.offset[0], orbit.offset[1], orbit.offset[2]);
  }
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
  if (copy == Copy::Satellite1) glRotated(kSatelliteHalfTurn, 0, 1, 0);
  if (copy == Copy::Satellite2) glRotated(kSatelliteHalfTurn, 1, 1, 1);
  Spin(scene);
  glCallList(kSolidList);
  RECT box = SolidWindowBox();
  UnionRect(drawn, drawn, &box);
}

int ViewportHeight() {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return viewport[3];
}

}  // namespace

double SceneDistance(int index) {
  if (index < 0) index = 0;
  if (index > 3) index = 3;
  return distanceTable[index];
}

DWORD AdvanceAngle(DWORD angle, signed char step) {
  // One correction is enough: the angle is below 360 and the step's size
  // below 360 too.
  int sum = int(angle) + step;
  if (sum >= 360) sum -= 360;
  if (sum < 0) sum += 360;
  return DWORD(sum);
}

UINT FrameInterval(BYTE slow) { return slow != 0 ? 1200 : 25; }

void SetSceneProjection(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kSceneFieldOfView, double(width) / double(height != 0 ? height : 1), kNearPlane, kFarPlane);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_NORMALIZE);
}

void AdvanceSceneAngles(Scene& scene) {
  const SceneSettings& settings = scene.settings;
  scene.spinAngleX = AdvanceAngle(scene.spinAngleX, settings.spinStepX);
  scene.spinAngleY = AdvanceAngle(scene.spinAngleY, settings.spinStepY);
  scene.spinAngleZ = AdvanceAngle(scene.spinAngleZ, settings.spinStepZ);
  scene.orbitAngle = AdvanceAngle(scene.orbitAngle, settings.orbitStep);
}

RECT DrawSceneFrame(const Scene& scene, FrameDepth depth) {
  bool depthTest = depth == FrameDepth::Always || CopiesMayOverlap(scene, SolidBoundingRadius(scene), ViewportHeight());
  // Nothing reads or writes the depth buffer in a frame without the test,
  // so it needs no clearing either; a later frame with the test clears it.
  glClear(depthTest ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
  Copy order[3] = {Copy::Main, Copy::Satellite1, Copy::Satellite2};
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
    CopiesFarToNear(scene, order);
  }
  RECT drawn{};
  for (int i = 0; i < CopyCount(scene); ++i) DrawCopy(scene, order[i], &drawn);
  glFlush();
  return drawn;
}
