// What an install puts in place, in one step under the saver's lock: the
// saver's folder (its package, photo set, songs and the record of where its
// photos came from) and its link, and on request its xscreensaver entry,
// desktop theme and start when idle. `glimmerkit install` asks for it with a
// package given or packed from a folder; `glimmerkit update` with the folder
// packed again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/glimmerkit/photo_set_options.h"

struct InstallRequest {
  const char* command = "install";  // the name its messages carry
  std::string name;                 // the saver's file name, checked safe
  std::filesystem::path package;    // its photo set beside it goes too
  std::vector<std::filesystem::path> songs;
  std::filesystem::path binFolder;  // absolute
  std::filesystem::path engine;     // absolute, found
  std::filesystem::path sourceRecord;  // the record of the photos' folder, or empty
  bool force = false;
  // The saver must be installed already, and it is replaced without --force:
  // the same saver, packed again.
  bool updating = false;
  // Installed from the same folder of photos before: replaced without --force.
  bool sameSource = false;
  bool xscreensaver = false, select = false, desktopThemes = false;
  int whenIdle = 0;
  bool watch = false;  // keep it in step with its folder of photos
  PhotoSetChoicesGiven choices;
};

// Installs as asked; prints what it did. The process's exit code.
int InstallSaver(const InstallRequest& request);
