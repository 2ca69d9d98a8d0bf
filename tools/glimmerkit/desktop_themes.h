// `glimmerkit install --desktop-themes`: a theme of the X11 screen-saver
// daemons of MATE (mate-screensaver) and XFCE (xfce4-screensaver). Both list
// the desktop entries of the category "Screensaver" that their menu
// (mate-screensavers.menu, xfce4-screensavers.menu) finds in the
// applications folders of the data folders, the user's
// $XDG_DATA_HOME/applications included, and run the entry's Exec with
// XSCREENSAVER_WINDOW naming their window, as xscreensaver does. The entry
// is applications/screensavers/glimmerkit-NAME.desktop and runs
// NAME.scr --root, which draws in that window.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path DesktopThemePath(const std::string& name);

// Whether WriteDesktopTheme can work: the link's path can be written in the
// entry, and a file of its name is glimmerkit's or none.
bool CheckDesktopTheme(const std::string& name, const std::filesystem::path& link, std::string* error);
bool WriteDesktopTheme(const std::string& name, const std::filesystem::path& link, std::string* error);
// Removes the saver's entry when it is glimmerkit's; true when it did.
bool RemoveDesktopTheme(const std::string& name);
