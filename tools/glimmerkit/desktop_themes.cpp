/*
 * Writes, checks and removes a saver's desktop entry below the user's data folder, locating it
 * each time through DesktopThemePath. The kOurs line opens every entry written, and IsOurs tests
 * for it: CheckDesktopTheme refuses to replace a file without it, WriteDesktopTheme runs that
 * check first, and RemoveDesktopTheme deletes only files that have it.
 */
#include "tools/glimmerkit/desktop_themes.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOurs = "# Written by glimmerkit install --desktop-themes; glimmerkit uninstall removes it.";

bool IsOurs(const fs::path& path) {
  std::ifstream in(path);
  std::string first;
  // A missing or unreadable file fails getline, so it counts as not ours.
  return std::getline(in, first) && first == kOurs;
}

}  // namespace

fs::path DesktopThemePath(const std::string& name) {
  const char* data = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  // A relative or empty XDG_DATA_HOME is passed over: with HOME=/home/u and the name beach, the
  // entry is /home/u/.local/share/applications/screensavers/glimmerkit-beach.desktop.
  fs::path folder = data != nullptr && data[0] == '/' ? fs::path(data)
                                                      : fs::path(home != nullptr ? home : "") / ".local/share";
  return folder / "applications/screensavers" / ("glimmerkit-" + name + ".desktop");
}

bool CheckDesktopTheme(const std::string& name, const fs::path& link, std::string* error) {
  // Exec quotes the path; these would need escapes there.
  if (link.string().find_first_of("\"\\`$%\n") != std::string::npos)
    return *error = link.string() + ": a path with quotes, backslashes, '$' or '%' cannot be a desktop theme", false;
  fs::path path = DesktopThemePath(name);
  std::error_code failure;
  // symlink_status looks at a link itself, so even a dangling link at the path blocks the write.
  if (fs::exists(fs::symlink_status(path, failure)) && !IsOurs(path))
    return *error = path.string() + " exists and is not glimmerkit's: it is left as it is", false;
  return true;
}

bool WriteDesktopTheme(const std::string& name, const fs::path& link, std::string* error) {
  if (!CheckDesktopTheme(name, link, error)) return false;
  fs::path path = DesktopThemePath(name);
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  // The entry is written beside its final place and renamed over it, so a reader of the folder
  // sees either the old entry or the whole new one.
  fs::path temporary = path.string() + ".glimmerkit-new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << kOurs << "\n"
        << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Comment=A Glimmerkit photo saver\n"
        << "Exec=\"" << link.string() << "\" --root\n"
        << "TryExec=" << link.string() << "\n"
        << "StartupNotify=false\n"
        << "Terminal=false\n"
        << "Categories=Screensaver;\n";
    if (!out.flush()) return *error = "cannot write " + temporary.string(), false;
  }
  fs::rename(temporary, path, failure);
  if (failure) return *error = "cannot write " + path.string() + ": " + failure.message(), false;
  return true;
}

bool RemoveDesktopTheme(const std::string& name) {
  fs::path path = DesktopThemePath(name);
  std::error_code failure;
  return IsOurs(path) && fs::remove(path, failure);
}
