// What the layer holds alive now, for tests that check that nothing piles up
// over a long run. Each figure is read from the one place that keeps it (the
// handle scheme's count of its kind, the windows' GL surfaces, the process's
// descriptor table); nothing here can change them.
#pragma once

#include <iosfwd>
#include <string>

namespace platform {

struct LiveObjects {
  // Live handles of each kind of layer object.
  int windows = 0;
  int deviceContexts = 0;
  int gdiObjects = 0;  // stock objects included
  int glContexts = 0;
  int mciDevices = 0;
  int files = 0;
  int searches = 0;
  int registryKeys = 0;
  int modules = 0;
  // EGL surfaces the windows drawn by OpenGL hold.
  int glSurfaces = 0;
  // File descriptors open in the process (every library's, the layer's own
  // and the audio and GL drivers'), the reading's own left out.
  int openDescriptors = 0;

  bool operator==(const LiveObjects&) const = default;
};

// Reads them all; on the thread that runs the message loop, which owns the
// GL surfaces.
LiveObjects CountLiveObjects();

// "windows 3, device contexts 0, ..." for test output; GoogleTest prints a
// reading through PrintTo.
std::string DescribeLiveObjects(const LiveObjects& live);
void PrintTo(const LiveObjects& live, std::ostream* out);

}  // namespace platform
