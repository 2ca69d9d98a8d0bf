// The next pictures of a scene, made ready while it goes on showing the
// ones it has: a photo set's next member decodes on a thread of its own (and
// its picture workers) ahead of the step, and the window thread only swaps
// the decoded pictures in once they are all there. The window thread never
// waits for a decode: it asks whether the preparation is done, and a
// preparation that is no longer wanted (the scene goes) stops within a few
// rows of the picture being decoded.
//
// A preparation is given a few candidate packages in order and keeps the
// first that shows a picture: one whose directory points at no JPEG stream
// is passed over without a decode, one whose pictures all fail after it.
// The kept member's textures are made on the same thread, so that the
// window thread only hands them to OpenGL.
#pragma once

#include "package/content_package.h"
#include "package/picture_loading.h"
#include "win32.h"

// At most this many candidates a preparation.
constexpr int kMostPictureCandidates = 4;

// The packages a preparation tries, in order (Windows-style paths).
struct PictureCandidates {
  int count = 0;
  char path[kMostPictureCandidates][MAX_PATH] = {};
};

// A slot's texture made on the preparation's thread: the image the scene's
// texture making gives, opaque, and every smaller level of it, so that the
// window thread has only to hand them to OpenGL (scene/textures.h). The same
// pixels as a texture made on the window thread.
struct PreparedTexture {
  int edge = 0;               // 0: no texture
  HBITMAP section = nullptr;  // the DIB section holding the full image
  BYTE* top = nullptr;        // its texels
  BYTE* smaller = nullptr;    // every smaller level, one after another
};

struct PicturePreparation;

// Starts preparing the first candidate that shows a picture, decoded for a
// window `clientWidth` pixels wide, and the textures of the slots its solid
// shows, at most `edgeLimit` texels on an edge and within the context's
// `largestEdge`. Never null unless no memory is left.
PicturePreparation* StartPicturePreparation(const PictureCandidates& candidates, LONG clientWidth, int edgeLimit,
                                            int largestEdge);

// Whether the preparation has ended (found a member or tried them all).
// Never waits.
bool PicturePreparationDone(const PicturePreparation* preparation);

// What an ended preparation found: the index of the candidate whose slots'
// textures are in `textures` (a slot the solid does not show, or without a
// picture, has none), its settings in `*settings` and its path in `path`
// (MAX_PATH bytes); or -1 (nothing in them) when no candidate showed a
// picture. The preparation is gone after; the caller owns the textures
// (FreePreparedTexture). Only after PicturePreparationDone answered true.
int TakePreparedPictures(PicturePreparation* preparation, PreparedTexture (&textures)[kMaxPackagePictures],
                         SceneSettings* settings, char* path);

// Stops a preparation wherever it is and frees it with whatever it had
// decoded. Nothing for null.
void StopPicturePreparation(PicturePreparation* preparation);
