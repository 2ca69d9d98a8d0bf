// A termination signal ends the saver as the end of a session does, even on
// the Windows 95/98 family with a password set: the signal is not a person
// asking to unlock, and a logout or xscreensaver's stop must not wait for
// SIGKILL. The built saver runs as a child process on the headless screen
// under the virtual clock, with the password of a scratch settings file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

namespace host_test {
namespace {

// The argon2id hash of "secret", as the change-password dialog stores it.
const char kSettings[] =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
    "\"ScreenSaveUsePassword\"=dword:00000001\n"
    "\"ScreenSave_Data\"=\"$argon2id$v=19$m=65536,t=2,p=1$brKeTYcNRHnaWr76bURJIw$"
    "lkYvkCmaxDvzZGNbjxKZELAHPa45ON2b/l1BPp6FdZo\"\n";

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

struct SignalCase {
  const char* name;
  const char* input;  // GLIMMER_INPUT: what happened before the signal
  int signal;
};

TEST(TerminationSignals, EndTheWindows9xSaverWithAPasswordCleanly) {
  const SignalCase cases[] = {
      {"running", "", SIGTERM},
      // A key has raised the password dialog, which runs a loop of its own.
      {"asking for the password", "1000:key:16", SIGTERM},
      {"interrupted", "", SIGINT},
      {"hung up", "1000:key:16", SIGHUP},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    scratch.Write("user.reg", kSettings);
    std::string saver = scratch.Host("glimmerdemo"), shown = scratch.Host("shown.png");
    ASSERT_EQ(symlink(GLIMMER_SAVER, saver.c_str()), 0);
    // The snapshot, taken three saver seconds in, tells that the saver (and
    // the dialog the key raised) is up.
    test_support::ChildSetup setup;
    setup.environment = {{"GLIMMER_BACKEND", "headless"},       {"GLIMMER_CLOCK", "virtual"},
                         {"GLIMMER_SCREEN", "320x240"},         {"GLIMMER_INPUT", c.input},
                         {"GLIMMER_SNAPSHOT", "3000:" + shown}, {"GLIMMER_PLATFORM", "win9x"},
                         {"GLIMMER_WINDOWS_DIR", DEMO_ROOT},    {"GLIMMER_REGISTRY", scratch.Host("user.reg")},
                         {"XDG_RUNTIME_DIR", scratch.Host()},   {"SDL_AUDIODRIVER", "dummy"}};
    test_support::Child child = test_support::StartChild(saver, {"/s"}, setup);
    ASSERT_GT(child.pid, 0);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Exists(shown) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Exists(shown)) << "the saver never got going";
    kill(child.pid, c.signal);
    // Generous: a saver that waits for its password never ends by itself,
    // and one that ends in time ends at once.
    test_support::ChildRun run = test_support::WaitForChild(child, 30000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
  }
}

// The files in `folder`, by name; none when it does not exist.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  return names;
}

// A saver whose window thread never comes back (a loading that hangs) while
// its temporary files exist: the session's end cannot happen, and the
// forced end a few seconds after the signal ends the process. It leaves
// the private temporary folder as empty as any other way out does.
TEST(TerminationSignals, TheForcedEndLeavesNoTemporaryFile) {
  ScratchFolder scratch;
  std::string saver = scratch.Host("stalling"), temp = scratch.Host("glimmerkit");
  ASSERT_EQ(symlink(FAULTING_SAVER, saver.c_str()), 0);
  test_support::ChildSetup setup;
  setup.environment = {{"GLIMMER_BACKEND", "headless"},    {"GLIMMER_CLOCK", "virtual"},
                       {"GLIMMER_SCREEN", "320x240"},      {"GLIMMER_TEST_FAULT", "stall"},
                       {"GLIMMER_WINDOWS_DIR", DEMO_ROOT}, {"GLIMMER_REGISTRY", scratch.Host("user.reg")},
                       {"XDG_RUNTIME_DIR", scratch.Host()}, {"SDL_AUDIODRIVER", "dummy"}};
  test_support::Child child = test_support::StartChild(saver, {"/s"}, setup);
  ASSERT_GT(child.pid, 0);
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (FilesIn(temp).size() < 2 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<std::string> made = FilesIn(temp);
  ASSERT_EQ(made.size(), 2u) << "the saver never made its temporary files";
  for (const std::string& name : made) EXPECT_EQ(name.rfind("SSS", 0), 0u) << name;
  kill(child.pid, SIGTERM);
  test_support::ChildRun run = test_support::WaitForChild(child, 60000);
  ASSERT_FALSE(run.timedOut);
  // Ended by the forced end, as the signal would have ended it.
  EXPECT_EQ(run.exitStatus, 128 + SIGTERM) << run.errors;
  EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});
}

}  // namespace
}  // namespace host_test
