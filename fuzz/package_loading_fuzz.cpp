// The engine's package readers and picture loading on any bytes, as the
// scene window runs them: banner, settings, name, description, the picture
// directory, each picture through the converter and the DIB reader, and each
// resulting DIB drawn as the textures are (StretchDIBits).
#include <stddef.h>
#include <stdint.h>

#include <cstring>

#include "fuzz/fuzz_folder.h"
#include "package/content_package.h"
#include "package/picture_loading.h"

namespace {

// Small texture edges keep each run quick: large pictures decode at 1/8.
constexpr int kEdgeLimit = 128;

void DrawEachPicture(PictureLoading& loading) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = 32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  for (PackedDib dib : loading.pictureDib) {
    if (dib == nullptr) continue;
    int64_t height = DibHeight(dib);
    DrawPackedDib(dc, 0, 0, 32, 32, dib, 0, 0, DibWidth(dib), static_cast<int>(height < 0 ? -height : height),
                  SRCCOPY);
  }
  FreeLoadedPictures(loading);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteFuzzFile("fuzz.DAT", data, size);
  if (path.size() >= MAX_PATH) return 0;
  HFILE package = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  if (package == HFILE_ERROR) return 0;
  char banner[kBannerSize];
  ReadPackageBanner(package, banner);
  if (strlen(banner) > kBannerMaxLength) __builtin_trap();
  SceneSettings settings;
  LONG descriptionEnd = ReadSceneHeader(package, &settings);
  PictureLoading loading;
  LoadPackagePicturesForWidth(loading, 640, path.c_str(), package, descriptionEnd, settings.imageCount, kEdgeLimit);
  DrawEachPicture(loading);
  return 0;
}
