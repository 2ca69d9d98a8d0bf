// Packing a saver's folder of photos again, as install remembered it, and
// installing the result in place of the saver in one step.
#pragma once

#include <string>

// How an update was asked for: by a person, or by the watcher of the
// folder, which runs unattended.
enum class UpdateBy { kPerson, kWatcher };

// Updates the installed saver `name`; prints what it did. The exit code.
int UpdateSaver(const std::string& name, UpdateBy by);
