// How a saver installed from a folder of photos stays in step with it: a
// systemd user unit, glimmer-watch-NAME.service in
// $XDG_CONFIG_HOME/systemd/user, runs `glimmerkit watch NAME --run`, which
// waits for the folder to change and then updates the saver. Enabled, and
// started now, where a user manager runs; else it starts with the next
// session that runs one.
#pragma once

#include <string>

// The unit's file name for the saver `name`.
std::string WatchUnitName(const std::string& name);

// Writes the unit (replacing ours) and tells the user manager; `done` says
// what happened, a line each.
bool SetUpWatch(const std::string& name, std::string* done, std::string* error);

// Stops and removes the saver's unit when it is ours; true when it removed it.
bool RemoveWatchOf(const std::string& name);

// Watches the saver's folder of photos and updates the saver after each
// change; returns only when the folder is gone or cannot be watched (the
// exit code).
int RunWatch(const std::string& name);
