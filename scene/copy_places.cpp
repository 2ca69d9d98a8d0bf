#include "scene/copy_places.h"

#include <cmath>
#include <utility>

#include "scene/frame.h"

namespace {

constexpr double kOrbitRadius = 7.0;
constexpr double kPi = 3.14159265358979323846;

const CopyOrbit kOrbits[3] = {
    {{1, 0, 0}, {0, -kOrbitRadius, 0}},  // the main solid: the vertical circle, starting below
    {{0, 1, 0}, {0, 0, -kOrbitRadius}},  // satellite 1: the horizontal circle, starting behind
    {{0, 0, 1}, {-kOrbitRadius, 0, 0}},  // satellite 2: the circle facing the viewer, starting left
};

// `v` turned by `degrees` about the unit `axis`, counter-clockwise seen from
// the axis's tip, as glRotated turns it.
EyePoint Rotate(EyePoint v, const double axis[3], double degrees) {
  double radians = degrees * kPi / 180.0;
  double c = std::cos(radians), s = std::sin(radians);
  double ax = axis[0], ay = axis[1], az = axis[2];
  double dot = ax * v.x + ay * v.y + az * v.z;
  EyePoint cross = {ay * v.z - az * v.y, az * v.x - ax * v.z, ax * v.y - ay * v.x};
  return {v.x * c + cross.x * s + ax * dot * (1 - c), v.y * c + cross.y * s + ay * dot * (1 - c),
          v.z * c + cross.z * s + az * dot * (1 - c)};
}

double Length(EyePoint p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The angle between the directions of `a` and `b` from the viewer.
double AngleBetween(EyePoint a, EyePoint b) {
  EyePoint cross = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return std::atan2(Length(cross), a.x * b.x + a.y * b.y + a.z * b.z);
}

}  // namespace

const CopyOrbit& OrbitOf(Copy copy) { return kOrbits[int(copy)]; }

bool CopyOrbits(const Scene& scene, Copy copy) { return copy != Copy::Main || scene.settings.orbitEnabled != 0; }

int CopyCount(const Scene& scene) {
  signed char satellites = scene.settings.satelliteCount;
  return 1 + (satellites >= 1 ? 1 : 0) + (satellites >= 2 ? 1 : 0);
}

EyePoint CopyCentre(const Scene& scene, Copy copy) {
  double distance = SceneDistance(scene.settings.distanceIndex);
  if (!CopyOrbits(scene, copy)) return {0, 0, distance};
  const CopyOrbit& orbit = OrbitOf(copy);
  static const double kViewingAxis[3] = {0, 0, 1};
  EyePoint place = {orbit.offset[0], orbit.offset[1], orbit.offset[2]};
  place = Rotate(place, orbit.axis, double(scene.orbitAngle));
  place = Rotate(place, kViewingAxis, double(scene.tiltAngle));
  return {place.x, place.y, place.z + distance};
}

void CopiesFarToNear(const Scene& scene, Copy order[3]) {
  int count = CopyCount(scene);
  double distance[3] = {};
  for (int i = 0; i < count; ++i) {
    order[i] = Copy(i);
    distance[i] = Length(CopyCentre(scene, order[i]));
  }
  // Three at most: an insertion sort, ties in drawing order.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && distance[j] > distance[j - 1]; --j) {
      std::swap(distance[j], distance[j - 1]);
      std::swap(order[j], order[j - 1]);
    }
}

bool CopiesMayOverlap(const Scene& scene, double radius, int viewportHeight) {
  int count = CopyCount(scene);
  if (count < 2) return false;
  // A pixel at the middle of the screen spans the largest angle: the screen
  // at distance 1 is 2 tan(fov / 2) high.
  double pixelAngle = 2.0 * std::tan(kSceneFieldOfView * kPi / 360.0) / double(viewportHeight > 0 ? viewportHeight : 1);
  EyePoint centre[3];
  double halfAngle[3];
  for (int i = 0; i < count; ++i) {
    centre[i] = CopyCentre(scene, Copy(i));
    double distance = Length(centre[i]);
    if (distance <= radius) return true;  // the viewer inside a ball: it may be anywhere on screen
    halfAngle[i] = std::asin(radius / distance);
  }
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (AngleBetween(centre[i], centre[j]) <= halfAngle[i] + halfAngle[j] + pixelAngle) return true;
  return false;
}
