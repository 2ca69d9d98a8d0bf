// glimmerkit install, uninstall and list in a home and a data root of their
// own, in the test's scratch folder: two packages, a song, and where an
// installed saver's files and link land.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "tools/glimmerkit/package_writer.h"

namespace glimmerkit_test {

namespace fs = std::filesystem;

// A settings file as xscreensaver writes it.
inline constexpr char kXscreensaverFile[] =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for tester on Sat Dec 12 14:00:00 2026.\n"
    "\n"
    "timeout:\t0:10:00\n"
    "cycle:\t\t0:10:00\n"
    "lock:\t\tFalse\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "textLiteral:\tXScreenSaver\n"
    "imageDirectory:\t\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "  GL:\t\t\t\t\"Noseguy\" noseguy -root\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerPollTime:    0:00:05\n";

// `settings` (holding kXscreensaverFile's "selected:\t2") as install
// --xscreensaver leaves it: `entry` right behind `key`, at the list's head,
// and "selected:" one place on, so that it names the program it named.
inline std::string WithEntry(std::string settings, const std::string& key, const std::string& entry) {
  settings.insert(settings.find(key) + key.size(), entry);
  settings.replace(settings.find("selected:\t2"), strlen("selected:\t2"), "selected:\t3");
  return settings;
}

class Installing : public glimmerkit_test::Glimmerkit {
 protected:
  void SetUp() override {
    Glimmerkit::SetUp();
    fs::create_directory(Path("home"));
    environment_ = "HOME='" + Path("home") + "' GLIMMER_WINDOWS_DIR='" + Path("root") + "' ";
    Write(Path("beach.DAT"), Package("Beach", 10));
    Write(Path("other.DAT"), Package("Other", 200));
    Write(Path("song.wav"), std::string("RIFF song"));
  }

  // A package named `name` with one small picture of one shade.
  static PackageContents Contents(const std::string& name, uint8_t shade) {
    JpegPicture picture;
    picture.width = picture.height = 8;
    picture.samples.assign(8 * 8 * 3, shade);
    PackageContents contents;
    contents.name = name;
    contents.settings[0] = 1;
    contents.pictures = {EncodeJpeg(picture)};
    return contents;
  }
  static std::vector<uint8_t> Package(const std::string& name, uint8_t shade) {
    return WritePackage(Contents(name, shade));
  }

  // Installs with the built glimmerkit standing in for the engine: the link
  // only has to point at a program.
  int Install(const std::string& arguments) { return Run("install --saver '" + Engine() + "' " + arguments); }
  static std::string Engine() { return GLIMMERKIT_PROGRAM; }
  // Uninstalls a saver whose link points at that stand-in.
  int Uninstall(const std::string& arguments) { return Run("uninstall --saver '" + Engine() + "' " + arguments); }

  std::string Folder(const std::string& name) { return Path("root/vantrel/ssavers/" + name); }
  std::string Link(const std::string& name) { return Path("home/.local/bin/" + name + ".scr"); }

  // Every path below the scratch folder's home and data root.
  std::vector<std::string> Tree() {
    std::vector<std::string> paths;
    for (const char* top : {"home", "root"}) {
      std::error_code ignored;
      if (!fs::exists(Path(top))) continue;
      for (auto it = fs::recursive_directory_iterator(Path(top), ignored); it != fs::recursive_directory_iterator();
           it.increment(ignored))
        paths.push_back(it->path().string().substr(folder_.size()));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

// Uninstalls too, with the settings file of savers in the scratch folder.
class Uninstalling : public Installing {
 protected:
  void SetUp() override {
    Installing::SetUp();
    environment_ += "GLIMMER_REGISTRY='" + Path("user.reg") + "' ";
  }

  // Every entry below home but the folder of links install makes, with its
  // bytes (a link: where it points).
  std::map<std::string, std::string> Home() {
    std::map<std::string, std::string> entries;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(Path("home"), ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      std::string name = it->path().string().substr(Path("home").size());
      if (name.rfind("/.local", 0) == 0) continue;
      fs::file_status status = fs::symlink_status(it->path(), ignored);
      char mode[16];
      snprintf(mode, sizeof mode, "(%04o) ", unsigned(status.permissions()));
      entries[name] = fs::is_symlink(status)        ? "-> " + fs::read_symlink(it->path(), ignored).string()
                      : fs::is_regular_file(status) ? mode + Read(it->path().string())
                                                    : "(folder)";
    }
    return entries;
  }

  // The homes ~/.xscreensaver is found in.
  enum class Kind {
    kNone,    // there is none
    kOwn,     // the user's own file, writable by the user's group too
    kEmpty,   // an empty file
    kLinked,  // a link into a folder of dotfiles, its file showing programs at random
  };
  static const char* KindName(Kind kind) {
    const char* names[] = {"no file", "the user's file", "an empty file", "a linked file"};
    return names[int(kind)];
  }
  // A fresh home of that kind.
  void MakeHome(Kind kind) {
    fs::remove_all(Path("home"));
    fs::create_directories(Path("home/dotfiles"));
    const std::string file = Path("home/.xscreensaver");
    if (kind == Kind::kOwn) {
      Write(file, std::string(kXscreensaverFile));
      fs::permissions(file, fs::perms(0664));
    }
    if (kind == Kind::kEmpty) Write(file, std::string());
    if (kind == Kind::kLinked) {
      fs::create_symlink("dotfiles/xscreensaver", file);
      Write(Path("home/dotfiles/xscreensaver"),
            std::string("mode:\t\trandom\nselected:\t1\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n"
                        "\t\tnoseguy -root\t\\n\\\n\n"));
    }
  }
};

}  // namespace glimmerkit_test
