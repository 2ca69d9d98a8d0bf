#include "scene/solid_list.h"

#include <algorithm>
#include <cmath>

#include "scene/scene_state.h"
#include "scene/textures.h"

// Every face of every solid as it is drawn: its picture slot, its normal
// (the pyramid's are not of unit length; GL_NORMALIZE takes care of that) and
// its corners, counter-clockwise seen from outside, each with its texture
// coordinate. All solids fit the cube from -2 to 2, +z towards the viewer.
namespace {

struct Corner {
  double s, t, x, y, z;
};

struct Face {
  int slot;
  double nx, ny, nz;
  int corners;
  Corner corner[4];
};

// Two faces in the plane z = 0: exactly one of them faces the viewer.
const Face panelFaces[] = {
    {0, 0, 0, 1, 4, {{1, 0, 2, -2, 0}, {1, 1, 2, 2, 0}, {0, 1, -2, 2, 0}, {0, 0, -2, -2, 0}}},
    {1, 0, 0, -1, 4, {{1, 0, -2, -2, 0}, {1, 1, -2, 2, 0}, {0, 1, 2, 2, 0}, {0, 0, 2, -2, 0}}},
};

const Face cubeFaces[] = {
    {0, 0, 0, 1, 4, {{1, 0, 2, -2, 2}, {1, 1, 2, 2, 2}, {0, 1, -2, 2, 2}, {0, 0, -2, -2, 2}}},
    {1, 0, 0, -1, 4, {{1, 0, -2, -2, -2}, {1, 1, -2, 2, -2}, {0, 1, 2, 2, -2}, {0, 0, 2, -2, -2}}},
    {2, -1, 0, 0, 4, {{1, 0, -2, -2, 2}, {1, 1, -2, 2, 2}, {0, 1, -2, 2, -2}, {0, 0, -2, -2, -2}}},
    {3, 1, 0, 0, 4, {{1, 0, 2, -2, -2}, {1, 1, 2, 2, -2}, {0, 1, 2, 2, 2}, {0, 0, 2, -2, 2}}},
    {4, 0, 1, 0, 4, {{1, 0, 2, 2, 2}, {1, 1, 2, 2, -2}, {0, 1, -2, 2, -2}, {0, 0, -2, 2, 2}}},
    {5, 0, -1, 0, 4, {{1, 0, 2, -2, -2}, {1, 1, 2, -2, 2}, {0, 1, -2, -2, 2}, {0, 0, -2, -2, -2}}},
};

// Four sides meeting at the apex (0, 2, 0), each showing the triangle of its
// picture between the bottom corners and the middle of the top edge, and the
// base, which takes slot 4 (the cube's bottom takes slot 5).
const Face pyramidFaces[] = {
    {0, 0, 0.5, 1, 3, {{1, 0, 2, -2, 2}, {0.5, 1, 0, 2, 0}, {0, 0, -2, -2, 2}}},
    {1, 0, 0.5, -1, 3, {{1, 0, -2, -2, -2}, {0.5, 1, 0, 2, 0}, {0, 0, 2, -2, -2}}},
    {2, -1, 0.5, 0, 3, {{1, 0, -2, -2, 2}, {0.5, 1, 0, 2, 0}, {0, 0, -2, -2, -2}}},
    {3, 1, 0.5, 0, 3, {{1, 0, 2, -2, -2}, {0.5, 1, 0, 2, 0}, {0, 0, 2, -2, 2}}},
    {4, 0, -1, 0, 4, {{1, 0, 2, -2, -2}, {1, 1, 2, -2, 2}, {0, 1, -2, -2, 2}, {0, 0, -2, -2, -2}}},
};

bool SlotHasTexture(const Scene& scene, int slot) {
  return scene.textureEdge[slot] != 0 && scene.texturePixels[slot] != nullptr;
}

// The solid `imageCount` chooses: the panel, the pyramid or the cube.
int SolidFaces(const Scene& scene, const Face** faces) {
  signed char imageCount = scene.settings.imageCount;
  if (imageCount == 5) {
    *faces = pyramidFaces;
    return 5;
  }
  if (imageCount == 6) {
    *faces = cubeFaces;
    return 6;
  }
  *faces = panelFaces;
  return 2;
}

}  // namespace

int SolidSlotCount(const Scene& scene) {
  const Face* faces = nullptr;
  return SolidFaces(scene, &faces);
}

double SolidBoundingRadius(const Scene& scene) {
  const Face* faces = nullptr;
  int faceCount = SolidFaces(scene, &faces);
  double farthest = 0;
  for (int i = 0; i < faceCount; ++i)
    for (int c = 0; c < faces[i].corners; ++c) {
      const Corner& corner = faces[i].corner[c];
      farthest = std::max(farthest, corner.x * corner.x + corner.y * corner.y + corner.z * corner.z);
    }
  return std::sqrt(farthest);
}

void buildSolidList(Scene& scene) {
  const Face* faces = nullptr;
  int faceCount = SolidFaces(scene, &faces);

  // Only the slots the solid shows get an object: on the panel the textures
  // of slots 2 and up are made but never seen. The scene window makes each
  // object as soon as its texture is made; what is left is made here.
  for (int i = 0; i < faceCount; ++i) {
    int slot = faces[i].slot;
    if (scene.textureObject[slot] == 0 && SlotHasTexture(scene, slot)) MakeTextureObject(scene, slot);
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  glNewList(kSolidList, GL_COMPILE);
  for (int i = 0; i < faceCount; ++i) {
    const Face& face = faces[i];
    // The first face always selects its slot's image, so nothing carries
    // over from the previous execution; an empty slot binds the context's
    // default texture, which never gets an image and so draws the face
    // untextured and lit. A later face without a texture keeps the image
    // selected before it. (The texel copies may be gone by the time the
    // list runs: the objects hold the images.)
    GLuint object = scene.textureObject[face.slot];
    if (i == 0 || object != 0) glBindTexture(GL_TEXTURE_2D, object);
    glBegin(GL_POLYGON);
    glNormal3d(face.nx, face.ny, face.nz);
    for (int c = 0; c < face.corners; ++c) {
      const Corner& corner = face.corner[c];
      glTexCoord2d(corner.s, corner.t);
      glVertex3d(corner.x, corner.y, corner.z);
    }
    glEnd();
  }
  glEndList();
}
