// The compositor's outputs (wl_output) as the screen's monitors: each at the
// position the compositor gives it, the size of its current mode. The first
// announced is the primary one; Wayland names none.
#include "platform/monitors.h"
#include "wayland_parts.h"

namespace platform::wayland {

// Outputs are bound at version 2: their name and description never come.
const wl_output_listener Outputs::kListener = {Geometry, Mode, Done, Scale, nullptr, nullptr};

void Outputs::Add(wl_output* output, uint32_t name) {
  auto entry = std::make_unique<Output>();
  entry->output = output;
  entry->name = name;
  entry->owner = this;
  wl_output_add_listener(output, &kListener, entry.get());
  outputs_.push_back(std::move(entry));
}

bool Outputs::Remove(uint32_t name) {
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    if ((*it)->name != name) continue;
    wl_output_destroy((*it)->output);
    outputs_.erase(it);
    RefreshMonitors();
    return true;
  }
  return false;
}

std::vector<MonitorArea> Outputs::Areas() const {
  std::vector<MonitorArea> areas;
  for (const auto& output : outputs_) {
    if (output->done) areas.push_back(MonitorArea{output->screen, areas.empty()});
  }
  return areas;
}

std::vector<CoveredOutput> Outputs::Covered(const RECT& screen) const {
  std::vector<CoveredOutput> covered;
  for (const auto& output : outputs_) {
    const RECT& o = output->screen;
    if (output->done && screen.left <= o.left && screen.top <= o.top && screen.right >= o.right &&
        screen.bottom >= o.bottom)
      covered.push_back(CoveredOutput{output->output, o});
  }
  return covered;
}

bool Outputs::Known() const {
  for (const auto& output : outputs_) {
    if (output->done) return true;
  }
  return false;
}

void Outputs::Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                       const char*, int32_t) {
  auto* output = static_cast<Output*>(data);
  LONG width = output->screen.right - output->screen.left, height = output->screen.bottom - output->screen.top;
  output->screen = RECT{x, y, x + width, y + height};
}

void Outputs::Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* output = static_cast<Output*>(data);
  output->screen.right = output->screen.left + width;
  output->screen.bottom = output->screen.top + height;
}

void Outputs::Done(void* data, wl_output*) {
  auto* output = static_cast<Output*>(data);
  bool first = !output->done;
  output->done = true;
  // Outputs announced at the start are read before anyone asks; later ones
  // and changes are news for the window system.
  if (!first || output->owner->started_) RefreshMonitors();
}

}  // namespace platform::wayland
