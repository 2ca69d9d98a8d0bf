// Turning the package's pictures into PackedDibs when the scene window is
// created: each picture goes through one temporary BMP file in the layer's
// private temporary folder (the converter writes it, the reader reads it
// back), and the file is deleted when the last picture is in.
#pragma once

#include "package/dib_reader.h"
#include "package/package_layout.h"
#include "win32.h"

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

// Frees every picture still in `loading` and empties its slots.
void FreeLoadedPictures(PictureLoading& loading);
