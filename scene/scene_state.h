// The state of one scene window, in one record. Each scene window holds its
// own (SceneOf finds it): its creation makes a fresh one and fills it, its
// destruction releases what the record holds and the record with it; the
// frame, solid list and texture code take the record they work on.
#pragma once

// win32.h first: GL/gl.h leaves APIENTRY alone when it is already defined.
#include "win32.h"

#include <GL/gl.h>

#include "package/content_package.h"
#include "package/picture_loading.h"
#include "scene/picture_preparation.h"

// Picture slots: one entry per picture number 0 to 5.
constexpr int kPictureSlots = 6;
static_assert(kPictureSlots == kMaxPackagePictures, "a slot for each picture the package holds");

struct Scene {
  // The nine package settings as the scene reads them: counts and steps are
  // signed bytes, the two flags are only tested for zero.
  SceneSettings settings{};
  // The package the scene was built from (Windows-style); the songs lie in
  // its folder.
  char packagePath[MAX_PATH] = {};
  // The package the pictures and settings come from: `packagePath`, or the
  // photo-set member the saver screen asked for (SceneCreation).
  char picturePath[MAX_PATH] = {};
  // The height of the screen the scene shows on, which the textures are
  // made for (its window may leave a banner line of it to others); 0: the
  // window's own height.
  int screenHeight = 0;
  // The decoded pictures (`loading.pictureDib`), each until MakeTexture
  // consumes it.
  PictureLoading loading;
  // A photo set's next member decoding ahead of its step; null when none.
  PicturePreparation* preparation = nullptr;
  // The prepared member once its decode has ended, its textures handed to
  // OpenGL one a frame (a whole member at once held the frames up for a
  // tenth of a second and more), the scene still showing its own.
  struct StagedMember {
    bool taken = false;  // the preparation's result is here
    int found = -1;      // the candidate it found, -1: none
    SceneSettings settings{};
    char path[MAX_PATH] = {};
    PreparedTexture texture[kPictureSlots];
    GLuint object[kPictureSlots] = {};
    int edge[kPictureSlots] = {};
    int nextSlot = 0;  // the next slot to hand to OpenGL
  } staged;

  // Each slot's texture.
  int textureEdge[kPictureSlots] = {};            // texture edge in texels, 0 = no texture
  BYTE* texturePixels[kPictureSlots] = {};        // texels blue, green, red, alpha, bottom row first
  HBITMAP textureBitmap[kPictureSlots] = {};      // the DIB section that owns the texels
  // The texture object each slot's image is specified into once, when the
  // solid list is recorded; 0 = none. They belong to `sceneContext`.
  GLuint textureObject[kPictureSlots] = {};

  HGLRC sceneContext = nullptr;
  HPALETTE scenePalette = nullptr;
  UINT_PTR frameTimer = 0;  // identifier of frame timer 1, 0 = none

  // Animation angles, unsigned degrees 0 to 359.
  DWORD tiltAngle = 0;
  DWORD orbitAngle = 0;
  DWORD spinAngleX = 0;
  DWORD spinAngleY = 0;
  DWORD spinAngleZ = 0;

  // The window box the last frame's solids covered (scene/drawn_box.h);
  // empty before the first frame.
  RECT drawnBox{};
};

// How many picture slots the slot loops visit: `imageCount`, but never below
// 0 nor above the six slots a package can fill.
int UsedPictureSlots(const Scene& scene);
