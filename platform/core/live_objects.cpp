// The readings of platform/live_objects.h, each from its owner.
#include "platform/live_objects.h"

#include <dirent.h>

#include <cstring>
#include <ostream>
#include <utility>

#include "platform/gl_surfaces.h"
#include "platform/handle_table.h"

namespace platform {
namespace {

// Counts the entries of /proc/self/fd, skipping "." and ".."; returns -1 when the directory cannot
// be opened.
int OpenDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    ++count;
  }
  closedir(folder);
  return count - 1;  // the listing's own descriptor
}

}  // namespace

// The handle figures come from atomics read with relaxed order and no lock. Figures taken while
// other threads file or drop handles may therefore not all describe the same instant.
LiveObjects CountLiveObjects() {
  LiveObjects live;
  live.windows = LiveHandleCount(HandleKind::kWindow);
  live.deviceContexts = LiveHandleCount(HandleKind::kDeviceContext);
  live.gdiObjects = LiveHandleCount(HandleKind::kGdiObject);
  live.glContexts = LiveHandleCount(HandleKind::kGlContext);
  live.mciDevices = LiveHandleCount(HandleKind::kMciDevice);
  live.files = LiveHandleCount(HandleKind::kFile);
  live.searches = LiveHandleCount(HandleKind::kSearch);
  live.registryKeys = LiveHandleCount(HandleKind::kRegistryKey);
  live.modules = LiveHandleCount(HandleKind::kModule);
  // GL surfaces are counted by the wgl side, not by a handle kind.
  live.glSurfaces = wgl::LiveSurfaceCount();
  live.openDescriptors = OpenDescriptors();
  return live;
}

// Joins the figures in this fixed order as "name value" pairs separated by ", ", for example
// "windows 2, device contexts 0, ...". A value of -1 for open descriptors means the listing
// failed.
std::string DescribeLiveObjects(const LiveObjects& live) {
  const std::pair<const char*, int> figures[] = {
      {"windows", live.windows},         {"device contexts", live.deviceContexts},
      {"GDI objects", live.gdiObjects},  {"GL contexts", live.glContexts},
      {"GL surfaces", live.glSurfaces},  {"MCI devices", live.mciDevices},
      {"files", live.files},             {"searches", live.searches},
      {"registry keys", live.registryKeys}, {"modules", live.modules},
      {"open descriptors", live.openDescriptors}};
  std::string text;
  for (const auto& [name, value] : figures) {
    if (!text.empty()) text += ", ";
    text += std::string(name) + " " + std::to_string(value);
  }
  return text;
}

void PrintTo(const LiveObjects& live, std::ostream* out) { *out << DescribeLiveObjects(live); }

}  // namespace platform
