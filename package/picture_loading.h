// Turning the package's pictures into PackedDibs when the scene window is
// created: each picture goes through a temporary BMP file in the layer's
// private temporary folder (the converter writes it, the reader reads it
// back), and the files are deleted when the last picture is in. Pictures
// convert on several threads at once, each thread through a file of its
// own, while the caller goes on (the scene window makes its GL context
// meanwhile); the slots come out as one picture after another would leave
// them.
#pragma once

#include "package/dib_reader.h"
#include "package/package_layout.h"
#include "win32.h"

struct PictureConversions;

// What one loading leaves behind. Each scene window holds its own, so two
// scenes can load at once.
struct PictureLoading {
  // One PackedDib per picture slot, null where the slot has no picture. The
  // table owns its blocks: the textures free each one once made, the scene
  // window frees what is left when it goes (FreeLoadedPictures).
  PackedDib pictureDib[kMaxPackagePictures] = {};
  // The temporary BMP file, the same for every picture of the loading: a
  // name no other loading uses, created exclusively when the loading starts
  // and deleted when it ends (the name stays, for whoever checks it is gone).
  char tempBmpPath[MAX_PATH] = {};
  // Between the start of a loading and its finish: the conversions under
  // way and the package they came from, closed by the finish.
  PictureConversions* conversions = nullptr;
  HFILE package = HFILE_ERROR;
};

// Loads the first PicturesToLoad(imageCount) pictures of the directory
// behind `descriptionEnd` of the package at `packagePath` (open as
// `package`) into `loading.pictureDib`, deletes the temporary file and
// closes `package`. The scene window's client width chooses the temporary
// name's prefix: "SSP" below 320 pixels (previews), "SSS" otherwise.
// `edgeLimit` (0 = none) is the largest texture edge the pictures will be
// shrunk to; larger pictures decode at a reduced scale (ConvertJpegToBmp).
void LoadPackagePictures(PictureLoading& loading, HWND sceneWindow, const char* packagePath, HFILE package,
                         LONG descriptionEnd, signed char imageCount, int edgeLimit = 0);

// The same with the client width given (what LoadPackagePictures does once
// it has asked the window).
void LoadPackagePicturesForWidth(PictureLoading& loading, LONG clientWidth, const char* packagePath, HFILE package,
                                 LONG descriptionEnd, signed char imageCount, int edgeLimit = 0);

// The loading in two halves: the start forms the temporary name, reads the
// directory and sets the conversions going; the finish waits for them,
// fills the slots, reports the pictures not shown (in picture order),
// deletes the temporary files and closes `package`. Between the two the
// caller may do anything but touch `loading`.
void StartPackagePictures(PictureLoading& loading, HWND sceneWindow, const char* packagePath, HFILE package,
                          LONG descriptionEnd, signed char imageCount, int edgeLimit = 0);
void StartPackagePicturesForWidth(PictureLoading& loading, LONG clientWidth, const char* packagePath, HFILE package,
                                  LONG descriptionEnd, signed char imageCount, int edgeLimit = 0);
// Nothing when no loading was started.
void FinishPackagePictures(PictureLoading& loading);

// The finish for a caller that must not wait long: while the conversions go
// on it asks `giveUp(context)` every few milliseconds (from the calling
// thread). When that answers true the conversions stop where they are (a
// picture being decoded gives up within a few rows), nothing of the
// loading is kept, the temporary files go, and the answer is false; else
// true, as FinishPackagePictures leaves it.
bool FinishPackagePicturesUnless(PictureLoading& loading, bool (*giveUp)(void*), void* context);

// Frees every picture still in `loading` (finishing a loading under way
// first) and empties its slots.
void FreeLoadedPictures(PictureLoading& loading);
