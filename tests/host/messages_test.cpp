// What the engine tells a person: --help and --version on standard output,
// which package a saver looked for, that there is no display to show the
// settings on, and which program faulted. The built engine runs as a child,
// bounded in time, on the headless screen where it needs one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

namespace host_test {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct MessageCase {
  const char* name;
  std::string program;  // a saver's link, or another build of the engine
  std::vector<std::string> arguments;
  Environment environment;  // besides the common settings below
  int exitStatus;
  std::string output;  // found on standard output ("": it stays empty)
  std::string errors;  // found on standard error ("": it stays empty)
};

TEST(EngineMessages, SayWhatThePersonNeedsToKnow) {
  ScratchFolder scratch;
  std::string demo = scratch.Host("glimmerdemo"), lost = scratch.Host("lost");
  ASSERT_EQ(symlink(GLIMMER_SAVER, demo.c_str()), 0);
  ASSERT_EQ(symlink(GLIMMER_SAVER, lost.c_str()), 0);
  // Where the saver named "lost" looks, in order.
  std::string lostPlaces = std::string(DEMO_ROOT) + "/vantrel/ssavers/lost/lost.DAT or " + lost + ".DAT";
  const Environment noDisplay = {{"GLIMMER_BACKEND", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const MessageCase cases[] = {
      {"--help", demo, {"--help"}, {}, 0, "usage: glimmerdemo [/s | /p HANDLE", ""},
      {"-h", demo, {"-h"}, {}, 0, "--version       the version", ""},
      {"--version", demo, {"--version"}, {}, 0, std::string("glimmer-saver ") + GLIMMER_VERSION + "\n", ""},
      {"--help among other arguments is no request", demo, {"--help", "/s"}, {}, 255, "", ""},
      {"-help is no request", demo, {"-help"}, {}, 255, "", ""},
      {"no package for /s", lost, {"/s"}, {}, 255, "", "lost: no content package: looked for " + lostPlaces + "\n"},
      {"no package for /c", lost, {"/c"}, {}, 2, "", "lost: no content package: looked for " + lostPlaces + "\n"},
      {"no display and no argument", demo, {}, noDisplay, 1, "", "glimmerdemo: no display to show the settings on"},
      // Named and asked for, the headless screen is a display of its own.
      {"the headless screen asked for", demo, {}, {}, 2, "", ""},
      {"a fault", FAULTING_SAVER, {"/s"}, {{"GLIMMER_TEST_FAULT", "create"}}, 255, "",
       "faulting_saver: fault C0000005 at"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment = {{"GLIMMER_BACKEND", "headless"},
                               {"GLIMMER_CLOCK", "virtual"},
                               {"GLIMMER_SCREEN", "320x240"},
                               {"GLIMMER_INPUT", "2000:key:27"},  // ends a dialog the case opens
                               {"GLIMMER_WINDOWS_DIR", DEMO_ROOT},
                               {"GLIMMER_REGISTRY", scratch.Host("user.reg")},
                               {"XDG_RUNTIME_DIR", scratch.Host()},
                               {"SDL_AUDIODRIVER", "dummy"}};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    test_support::ChildSetup setup;
    setup.environment = environment;
    setup.timeoutMs = 30000;
    test_support::ChildRun run = test_support::RunChild(c.program, c.arguments, setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.errors;
    if (c.output.empty())
      EXPECT_EQ(run.output, "");
    else
      EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    if (c.errors.empty())
      EXPECT_EQ(run.errors, "");
    else
      EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace host_test
