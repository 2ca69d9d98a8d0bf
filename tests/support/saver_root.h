// A saver's private world for one test process: the headless screen of a
// given size, the virtual clock, and a scratch folder that stands for the
// Windows folder and holds the settings file, the temporary folder and the
// package, at the place where the locator finds this program's own package.
// The engine keeps its state per process: one root per process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tools/glimmerkit/package_writer.h"

namespace test_support {

// A JPEG picture in one flat colour (0xRRGGBB), so a face is known by it.
std::vector<uint8_t> ColourPicture(uint32_t rgb, unsigned width = 16, unsigned height = 16);

class SaverRoot {
 public:
  // The virtual clock starts at `clockStart` milliseconds.
  SaverRoot(int width, int height, uint64_t clockStart);

  // Writes the package where the locator looks first.
  void WritePackage(const PackageContents& contents) const;
  const std::string& packageFile() const { return packageFile_; }
  std::string root() const { return folder_.Host(); }

 private:
  ScratchFolder folder_;
  std::string packageFile_;
};

}  // namespace test_support
