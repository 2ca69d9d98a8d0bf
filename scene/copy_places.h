// Where the copies of the solid stand in a frame, seen from the viewer, and
// whether two of them can ever cover the same pixel. The frame draws with
// the depth test only when they can: each solid is convex and drawn with its
// back faces culled, so its front faces never cover a pixel twice, and
// copies whose outlines stay apart on screen need no depth buffer between
// them either.
#pragma once

#include "scene/scene_state.h"

// The copies a frame draws, in the order the depth-tested frame draws them.
enum class Copy { Main, Satellite1, Satellite2 };

// The orbit of one copy: it turns about `axis` by the orbit angle, standing
// `offset` from the centre at angle 0. All three circles are turned by the
// tilt about the viewing axis.
struct CopyOrbit {
  double axis[3];
  double offset[3];
};

const CopyOrbit& OrbitOf(Copy copy);
// Whether `copy` circles the centre at all: the satellites always, the main
// solid only with `orbitEnabled`.
bool CopyOrbits(const Scene& scene, Copy copy);

// How many copies the frame draws: the main solid, then satellite 1 when
// `satelliteCount` is 1 or more and satellite 2 when it is 2 or more.
int CopyCount(const Scene& scene);

// The centre of `copy` in the viewer's frame (the viewer at the origin,
// looking down -z): where the spin turns it about.
struct EyePoint {
  double x, y, z;
};
EyePoint CopyCentre(const Scene& scene, Copy copy);

// The frame's copies from the farthest to the nearest, by their centres'
// distances from the viewer; `order` gets CopyCount of them.
void CopiesFarToNear(const Scene& scene, Copy order[3]);

// Whether two copies of a solid that fits a ball of `radius` about its
// centre may cover a common pixel of a viewport `viewportHeight` pixels high
// under the scene's projection. Each ball is seen within a cone from the
// viewer; the answer is no when every two cones lie more than a pixel's
// angle apart (which takes in the rasteriser's rounding), and yes for one
// copy never.
//
// One copy alone (`satelliteCount` 0 or negative) never overlaps itself, at
// any distance and with any solid. With satellites the centres always lie
// at least 7 units apart (the circles are perpendicular and share the orbit
// angle: two centres lie 7 * sqrt(2 - sin 2a) apart), more than the cube's
// and pyramid's ball (radius 2 sqrt 3) across, so the balls never meet; but
// one may stand behind another as the viewer sees it (satellite 1 starts
// straight behind the centre), at every distance, so the frame asks this
// for every frame with satellites.
bool CopiesMayOverlap(const Scene& scene, double radius, int viewportHeight);
