#include "package/picture_loading.h"

#include <cstdio>

#include "package/content_package.h"
#include "package/jpeg_to_bmp.h"
#include "package/picture_limits.h"

namespace {

constexpr LONG kPreviewWidthBelow = 320;

// Makes the temporary file: the next free name (the prefix and a number) in
// `folder`, created exclusively, so no other process, saver or tool, ever
// converts through the same file. False when none could be made.
bool MakeTempBmpFile(char* tempBmpPath, const char* folder, const char* prefix) {
  tempBmpPath[0] = '\0';
  if (GetTempFileNameA(folder, prefix, 0, tempBmpPath) != 0) return true;
  tempBmpPath[0] = '\0';
  return false;
}

// The temporary folder first; when no name can be formed there (a path too
// long), the data root. Empty when neither takes one.
void FormTempBmpPath(char* tempBmpPath, LONG clientWidth) {
  const char* prefix = clientWidth < kPreviewWidthBelow ? "SSP" : "SSS";
  char folder[MAX_PATH] = {};
  DWORD length = GetTempPathA(MAX_PATH, folder);
  if (length != 0 && length < MAX_PATH && MakeTempBmpFile(tempBmpPath, folder, prefix)) return;
  UINT rootLength = GetWindowsDirectoryA(folder, MAX_PATH);
  if (rootLength != 0 && rootLength < MAX_PATH) MakeTempBmpFile(tempBmpPath, folder, prefix);
}

}  // namespace

void LoadPackagePicturesForWidth(PictureLoading& loading, LONG clientWidth, const char* packagePath, HFILE package,
                                 LONG descriptionEnd, signed char imageCount, int edgeLimit) {
  char* tempBmpPath = loading.tempBmpPath;
  FormTempBmpPath(tempBmpPath, clientWidth);
  int pictures = PicturesToLoad(imageCount);
  // The pictures of one package share one budget: a picture that would take
  // the package past it is refused as too large, like one that is alone.
  uint64_t pixelsLeft = kMaxPackagePixels;
  for (int i = 0; i < pictures && tempBmpPath[0] != '\0'; ++i) {
    _llseek(package, static_cast<LONG>(DirectoryEntryOffset(static_cast<uint32_t>(descriptionEnd), i)), FILE_BEGIN);
    DWORD pictureOffset = ReadPackageDword(package);
    if (pictureOffset == 0) continue;
    uint64_t limit = pixelsLeft < kMaxPicturePixels ? pixelsLeft : kMaxPicturePixels;
    uint64_t pixels = 0;
    if (ConvertJpegToBmpWithin(packagePath, tempBmpPath, pictureOffset, edgeLimit, limit, &pixels)) {
      pixelsLeft -= pixels;
      FreePackedDib(loading.pictureDib[i]);
      loading.pictureDib[i] = ReadPackedDib(tempBmpPath);
    } else {
      // The saver shows the slot empty; whoever runs it from a terminal
      // learns which picture and why.
      fprintf(stderr, "glimmerkit: picture %d of %s not shown: %s\n", i + 1, packagePath, LastConversionProblem());
    }
  }
  // Also when no picture was converted: a file that was never made is no error.
  if (tempBmpPath[0] != '\0') DeleteFileA(tempBmpPath);
  _lclose(package);
}

void LoadPackagePictures(PictureLoading& loading, HWND sceneWindow, const char* packagePath, HFILE package,
                         LONG descriptionEnd, signed char imageCount, int edgeLimit) {
  RECT client = {};
  GetClientRect(sceneWindow, &client);
  LoadPackagePicturesForWidth(loading, client.right, packagePath, package, descriptionEnd, imageCount, edgeLimit);
}

void FreeLoadedPictures(PictureLoading& loading) {
  for (PackedDib& dib : loading.pictureDib) {
    FreePackedDib(dib);
    dib = nullptr;
  }
}
