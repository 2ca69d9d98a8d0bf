// Configuration the layer reads from the environment. Each value is read
// where it is used, through these helpers, so tests can set a variable and
// see it take effect in a fresh process.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// The variable's value, or `fallback` when it is unset or empty.
std::string EnvOr(const char* name, const std::string& fallback);

// Screen size from GLIMMER_SCREEN ("WxH"), 1024x768 when unset or malformed.
void ConfiguredScreenSize(int* width, int* height);

// Monitors from GLIMMER_MONITORS: a comma-separated list of WxH+X+Y (X and Y
// each with its sign, "-1280" or "+0"), the primary one marked with a
// trailing '*', else the first. Empty when unset; empty, with a message on
// stderr, when malformed (the caller keeps its default then).
std::vector<MonitorArea> ConfiguredMonitors();
// From now on ConfiguredMonitors reads `list` instead of GLIMMER_MONITORS
// (null: the variable again), so that a test can change the monitors while
// a saver runs.
void OverrideConfiguredMonitors(const char* list);
// The same parse of `text`; false with `why` for a malformed list.
bool ParseMonitorList(const std::string& text, std::vector<MonitorArea>* monitors, std::string* why);

}  // namespace platform
