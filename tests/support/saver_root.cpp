/*
 * Gives one test process its own saver world. Environment variables point the engine at a headless
 * screen of the given size, dummy audio, and a scratch folder that serves as the Windows folder,
 * the settings file location and the runtime folder. The clock is switched to virtual time and the
 * package path is prepared under that folder. ColourPicture makes flat-colour JPEGs, and
 * WritePackage writes package bytes to the prepared path.
 */
#include "tests/support/saver_root.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>

#include "platform/clock.h"
#include "tools/glimmerkit/jpeg_encoder.h"
#include "tools/glimmerkit/saver_folder.h"

namespace test_support {

std::vector<uint8_t> ColourPicture(uint32_t rgb, unsigned width, unsigned height) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.components = 3;
  picture.quality = 100;
  picture.samples.resize(size_t(width) * height * 3);
  // Samples are RGB, three per pixel; 0x336699 gives 0x33, 0x66, 0x99 for every pixel.
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    picture.samples[i * 3] = (rgb >> 16) & 0xFF;
    picture.samples[i * 3 + 1] = (rgb >> 8) & 0xFF;
    picture.samples[i * 3 + 2] = rgb & 0xFF;
  }
  return EncodeJpeg(picture);
}

SaverRoot::SaverRoot(int width, int height, uint64_t clockStart) {
  char screen[32];
  // For example, 640 by 480 gives "640x480".
  snprintf(screen, sizeof screen, "%dx%d", width, height);
  setenv("GLIMMER_SCREEN", screen, 1);
  setenv("GLIMMER_BACKEND", "headless", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string root = folder_.Host();
  setenv("GLIMMER_WINDOWS_DIR", root.c_str(), 1);
  setenv("GLIMMER_REGISTRY", folder_.Host("user.reg").c_str(), 1);
  // A temporary folder of this process's own: the pictures go through one
  // fixed temporary file name, which test processes running side by side
  // would otherwise share.
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  platform::ClockUseVirtual(clockStart);
  packageFile_ = PrepareThisSaverPackagePath(root).string();
}

void SaverRoot::WritePackage(const PackageContents& contents) const {
  std::vector<uint8_t> bytes = ::WritePackage(contents);
  // The file is truncated, so a shorter package leaves none of an earlier one behind.
  std::ofstream(packageFile_, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace test_support
