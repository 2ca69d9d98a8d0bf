// Files glimmerkit writes for the user's session, each marked as its own by
// its first line, and the systemd user manager told of them: what starts the
// idle watcher and what keeps a saver in step with its folder of photos.
#pragma once

#include <filesystem>
#include <string>

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path UserConfigFolder();
// Where the user manager finds the unit `unit`.
std::filesystem::path UserUnitPath(const std::string& unit);

// A user manager of this session answers on its private socket.
bool UserManagerRuns();
// Runs systemctl --user --quiet VERB [UNIT]; true when it succeeded.
bool Systemctl(const char* verb, const char* unit = nullptr);

// Whether the file's first line is `marker`: a file without it is someone
// else's, never replaced or removed.
bool IsMarkedFile(const std::filesystem::path& path, const std::string& marker);
// Writes `marker`, a line end and `text` to `path` in one step (its folder
// made when missing).
bool WriteMarkedFile(const std::filesystem::path& path, const std::string& marker, const std::string& text,
                     std::string* error);
