// How `glimmerkit install --when-idle` makes the idle watcher start with the
// session: a systemd user unit, glimmer-idle.service in
// $XDG_CONFIG_HOME/systemd/user (enabled, and restarted now, where a user
// manager runs), and an XDG autostart entry, glimmer-idle.desktop in
// $XDG_CONFIG_HOME/autostart, for sessions that no user manager starts
// (marked hidden where systemd starts the session; a second watcher of a
// session only says so and exits). Both run
//   glimmer-idle --saver NAME --minutes N --bin-dir DIR
// so the last install with --when-idle chooses the saver.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

constexpr int kDefaultIdleMinutes = 10;

// argv with "--when-idle N" joined into "--when-idle=N" when N is a word
// with no dot or slash, so that the option's value may follow it as a word of its own
// though it may also be left out.
std::vector<std::string> JoinWhenIdleMinutes(int argc, char** argv);

// A whole number of minutes from 1 to 1440.
bool ParseIdleMinutes(const std::string& text, int* minutes);

// Whether SetUpIdleStart can work: the watcher is found, the paths can be
// written in the files, and files of those names are glimmerkit's or none.
bool CheckIdleStart(const std::filesystem::path& binFolder, std::string* error);

// Writes both files (replacing ours) and tells the user manager; `done`
// says what happened, a line each.
bool SetUpIdleStart(const std::string& name, const std::filesystem::path& binFolder, int minutes,
                    std::string* done, std::string* error);

// Removes both files (stopping the unit first) when they start the saver
// `name`; leaves them when they start another. True when it removed them.
bool RemoveIdleStartOf(const std::string& name);
