// install --when-idle and --desktop-themes. --when-idle: the idle watcher's systemd user unit and autostart
// entry name the saver, the time and the folder of links; the last install
// with it chooses the saver; uninstall of that saver removes both, of
// another leaves them; a bad time is refused before anything is installed;
// files of the same names that are not glimmerkit's are never touched, and
// refuse the install. The
// runtime folder is a scratch one, so no user manager of the machine is
// asked anything.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "glimmerkit/installing_fixture.h"

namespace fs = std::filesystem;

namespace {

class InstallingWhenIdle : public glimmerkit_test::Installing {
 protected:
  void SetUp() override {
    Installing::SetUp();
    fs::create_directory(Path("run"));
    environment_ += "XDG_RUNTIME_DIR='" + Path("run") + "' XDG_CONFIG_HOME= XDG_DATA_HOME= ";
  }
  std::string Unit() { return Path("home/.config/systemd/user/glimmer-idle.service"); }
  std::string Autostart() { return Path("home/.config/autostart/glimmer-idle.desktop"); }
  // The command both files run, which must be the same.
  std::string Started(const std::string& prefix, const std::string& file) {
    std::string text = Read(file);
    size_t at = text.find("\n" + prefix);
    if (at == std::string::npos) return "";
    at += prefix.size() + 1;
    return text.substr(at, text.find('\n', at) - at);
  }
};

TEST_F(InstallingWhenIdle, TheWatcherStartsWithTheSessionUntilItsSaverGoes) {
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "' --when-idle 15"), 0) << err_;
  std::string command = Started("ExecStart=", Unit());
  EXPECT_EQ(command, Started("Exec=", Autostart()));
  EXPECT_NE(command.find(" --saver beach --minutes 15 --bin-dir \"" + Path("home/.local/bin") + "\""),
            std::string::npos)
      << command;
  // The watcher named is a program there.
  ASSERT_EQ(command[0], '"');
  std::string watcher = command.substr(1, command.find('"', 1) - 1);
  EXPECT_EQ(fs::path(watcher).filename(), "glimmer-idle");
  EXPECT_EQ(access(watcher.c_str(), X_OK), 0) << watcher;
  EXPECT_NE(Read(Unit()).find("WantedBy=graphical-session.target"), std::string::npos);
  EXPECT_NE(Read(Autostart()).find("X-GNOME-HiddenUnderSystemd=true"), std::string::npos);
  EXPECT_NE(out_.find("no user manager runs"), std::string::npos) << out_;

  // The default time; the last install with --when-idle chooses the saver.
  ASSERT_EQ(Install("--when-idle '" + Path("other.DAT") + "'"), 0) << err_;
  EXPECT_NE(Started("ExecStart=", Unit()).find(" --saver other --minutes 10 "), std::string::npos);
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_TRUE(fs::exists(Unit())) << "uninstall of a saver the watcher does not start removed its unit";
  EXPECT_TRUE(fs::exists(Autostart()));
  ASSERT_EQ(Uninstall("other"), 0) << err_;
  EXPECT_FALSE(fs::exists(Unit()));
  EXPECT_FALSE(fs::exists(Autostart()));
  EXPECT_NE(out_.find("idle watcher"), std::string::npos) << out_;
}

TEST_F(InstallingWhenIdle, ABadTimeIsRefusedBeforeAnythingIsInstalled) {
  for (const char* option : {"--when-idle 0", "--when-idle 1441", "--when-idle soon", "--when-idle=2.5",
                             "--when-idle=", "--when-idle 99999"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(Install("'" + Path("beach.DAT") + "' " + option), 2);
    EXPECT_NE(err_.find("is not a whole number of minutes from 1 to 1440"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Folder("beach")));
    EXPECT_FALSE(fs::exists(Link("beach")));
    EXPECT_FALSE(fs::exists(Unit()));
  }
}

TEST_F(InstallingWhenIdle, FilesNotOfGlimmerkitAreLeftAlone) {
  fs::create_directories(fs::path(Unit()).parent_path());
  const std::string mine = "[Service]\nExecStart=/usr/bin/my-own-idle-thing\n";
  Write(Unit(), mine);
  EXPECT_NE(Install("'" + Path("beach.DAT") + "' --when-idle 5"), 0);
  EXPECT_NE(err_.find("is not glimmerkit's"), std::string::npos) << err_;
  EXPECT_EQ(Read(Unit()), mine);
  EXPECT_FALSE(fs::exists(Folder("beach"))) << "the saver was installed though its idle start was refused";
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_EQ(Read(Unit()), mine);
}

// --desktop-themes: the entry MATE's and XFCE's screen-saver daemons list
// (category Screensaver, in the user's applications folder) runs the link
// with --root, which draws in the window their daemon names; uninstall
// removes it; a file of that name that is someone else's refuses the
// install and stays.
TEST_F(InstallingWhenIdle, TheDesktopThemeRunsTheSaverInTheDaemonsWindow) {
  const std::string theme = Path("home/.local/share/applications/screensavers/glimmerkit-beach.desktop");
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "' --desktop-themes"), 0) << err_;
  const std::string entry = Read(theme);
  for (const std::string& line : {std::string("[Desktop Entry]"), std::string("Categories=Screensaver;"),
                                  "Exec=\"" + Link("beach") + "\" --root", "TryExec=" + Link("beach")}) {
    EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line << " missing from\n" << entry;
  }
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_FALSE(fs::exists(theme));

  const std::string mine = "[Desktop Entry]\nExec=/usr/bin/other\n";
  Write(theme, mine);
  EXPECT_NE(Install("'" + Path("beach.DAT") + "' --desktop-themes"), 0);
  EXPECT_NE(err_.find("is not glimmerkit's"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Folder("beach")));
  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Uninstall("beach"), 0) << err_;
  EXPECT_EQ(Read(theme), mine);
}

}  // namespace
