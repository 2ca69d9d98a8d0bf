// One whole saver in this test process: its package in a private data root
// (found under the program's own name, as a saver finds it), the saver run
// through RunSaver on the headless screen under the virtual clock, and the
// test's checks and input scheduled at saver times inside its message loop.
// The engine keeps its state per process: one run per test case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/saver_screen.h"
#include "tests/support/saver_root.h"
#include "tools/glimmerkit/package_writer.h"
#include "win32.h"

namespace saver_test {

// The moment the saver window is created, on the virtual clock.
constexpr uint64_t kStart = 1000;

// A JPEG picture `side` pixels square in one flat colour.
inline std::vector<uint8_t> ColourPicture(uint32_t rgb, int side = 16) {
  return test_support::ColourPicture(rgb, unsigned(side), unsigned(side));
}

// A solid-colour panel (one picture, seen face on) and `banner`.
PackageContents PanelPackage(const std::string& banner, uint32_t rgb = 0xC00000);

class ScreenRun {
 public:
  // The headless screen's size; the virtual clock starts at kStart.
  ScreenRun(int width, int height);

  void WritePackage(const PackageContents& contents) { root_.WritePackage(contents); }
  // Where the package lies (host path); the songs go beside it.
  const std::string& packageFile() const { return root_.packageFile(); }

  // Runs `action` inside the saver's loop `ms` after the saver window was
  // created (the next run's, after Again). Timers due at the same moment
  // come after it.
  void At(uint64_t ms, std::function<void()> action);

  // Makes ready for another start of the saver after a run has ended, in the
  // same root with the same settings file, as a person's next idle spell
  // would start it: At() then counts from this moment.
  void Again();

  // Runs the saver until it ends, closing it `endMs` after its creation
  // unless it has ended before; full-screen, or as a preview in a host
  // window over the whole screen. Returns what RunSaver returns.
  int Run(uint64_t endMs, bool preview = false);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  uint64_t base_ = kStart;
  test_support::SaverRoot root_;
};

// Saver screen `index` (0: the primary monitor's) while the saver window
// lives; without one the test fails and gets an empty record.
const SaverScreen& Screen(size_t index = 0);
// How many saver screens the saver window holds (0 without one).
size_t ScreenCount();

// One pixel of the composed screen, 0x00RRGGBB.
uint32_t Pixel(int x, int y);

// Whether `rgb` is a grey level (white text blended onto black) brighter
// than `least`.
bool Lit(uint32_t rgb, int least = 96);

// The leftmost column in rows [top, bottom) with a lit pixel; -1 for none.
int LeftmostLit(int top, int bottom, int width);

// How the desktop's default font, `scale` times its height, lays out `text`:
// its width and line height.
struct TextSize {
  int width;
  int height;
};
TextSize MeasureText(const std::string& text, int scale = 1);

// The first lit column of `text` drawn with its cell's left at 0.
int LeadingBlank(const std::string& text, int scale = 1);

}  // namespace saver_test
