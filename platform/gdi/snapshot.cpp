// PNG snapshots of the screen or of a window, and the snapshots scheduled on
// the layer's clock through GLIMMER_SNAPSHOT.
#include "platform/snapshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/scheduler.h"
#include "platform/window_canvas.h"
#include "win32/user.h"

namespace platform {
namespace {

// The part of `surface` inside `area` as packed RGB bytes.
bool WritePng(const char* path, const Surface& surface, const RECT& area) {
  int width = area.right - area.left, height = area.bottom - area.top;
  if (path == nullptr || width <= 0 || height <= 0) return false;
  // Pixels are 0x00RRGGBB words; each becomes three bytes, red first, with the top byte dropped.
  std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // area must lie within the surface; rows are addressed through surface.stride, counted in
    // pixels.
    const uint32_t* row = surface.pixels + static_cast<size_t>(area.top + y) * surface.stride + area.left;
    png_byte* out = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      out[x * 3] = (row[x] >> 16) & 0xFF;
      out[x * 3 + 1] = (row[x] >> 8) & 0xFF;
      out[x * 3 + 2] = row[x] & 0xFF;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Written beside and renamed into place, so that whoever waits for the file
  // (a test, a script) never reads half a picture.
  std::string part = std::string(path) + ".part";
  // libpng's simplified API writes the whole image in one call; width × 3 is the row stride in
  // bytes.
  bool ok = png_image_write_to_file(&image, part.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  if (ok && std::rename(part.c_str(), path) != 0) ok = false;
  // On any failure the partial file is removed, so nothing is left beside path.
  if (!ok) std::remove(part.c_str());
  return ok;
}

}  // namespace

bool WriteSnapshotPng(const char* path, HWND window) {
  if (window == nullptr) {
    Surface screen;
    screen.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    screen.stride = screen.width;
    if (screen.width <= 0 || screen.height <= 0) return false;
    // The virtual screen is composed into a zeroed buffer of SM_CXVIRTUALSCREEN by
    // SM_CYVIRTUALSCREEN pixels.
    std::vector<uint32_t> pixels(static_cast<size_t>(screen.width) * screen.height, 0);
    screen.pixels = pixels.data();
    ComposeScreen(&screen);
    return WritePng(path, screen, RECT{0, 0, screen.width, screen.height});
  }
  WindowCanvas canvas;
  if (!GetWindowCanvas(window, &canvas) || canvas.surface == nullptr || canvas.surface->pixels == nullptr)
    return false;
  // The client rectangle is clipped to the surface; a client wholly outside it leaves a
  // non-positive width or height, and WritePng returns false.
  RECT area{std::max<LONG>(canvas.client.left, 0), std::max<LONG>(canvas.client.top, 0),
            std::min<LONG>(canvas.client.right, canvas.surface->width),
            std::min<LONG>(canvas.client.bottom, canvas.surface->height)};
  return WritePng(path, *canvas.surface, area);
}

int StartConfiguredSnapshots() {
  static bool started = false;
  // Only the first call schedules anything; later calls return 0.
  if (started) return 0;
  started = true;
  std::string setting = EnvOr("GLIMMER_SNAPSHOT", "");
  // Every delay counts from this one reading, not from when its item is parsed.
  uint64_t start = ClockNow();
  int scheduled = 0;
  size_t at = 0;
  while (at < setting.size()) {
    size_t comma = setting.find(',', at);
    std::string item = setting.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? setting.size() : comma + 1;
    size_t colon = item.find(':');
    char* end = nullptr;
    // The number is read only from the start of the item; end must land exactly on the colon for
    // the item to be kept.
    unsigned long long ms = colon == std::string::npos ? 0 : std::strtoull(item.c_str(), &end, 10);
    // Examples: "500:a.png" schedules a.png at start + 500; "x:a.png", "500" and "500:" are
    // reported and skipped; ":a.png" parses no digits, leaves end on the colon and is scheduled at
    // start + 0.
    if (colon == std::string::npos || end != item.c_str() + colon || colon + 1 >= item.size()) {
      std::fprintf(stderr, "GLIMMER_SNAPSHOT: ignoring \"%s\" (expected MS:path.png)\n", item.c_str());
      continue;
    }
    std::string path = item.substr(colon + 1);
    // The path is captured by value because item and setting are gone when the event runs; each
    // event snapshots the whole screen.
    ScheduleEvent(start + ms, [path] {
      if (!WriteSnapshotPng(path.c_str(), nullptr))
        std::fprintf(stderr, "GLIMMER_SNAPSHOT: could not write %s\n", path.c_str());
    });
    ++scheduled;
  }
  return scheduled;
}

}  // namespace platform
