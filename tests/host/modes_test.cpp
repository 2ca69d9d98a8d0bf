// The run modes as a person's system starts them: the built saver executable
// under a saver's name, on the headless screen under the virtual clock, each
// run ended by the key that GLIMMER_INPUT presses after two seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include "child_process.h"
#include "kernel/scratch_folder.h"

namespace host_test {
namespace {

struct ModeCase {
  std::vector<std::string> arguments;
  int exitStatus;
};

std::string Describe(const std::vector<std::string>& arguments) {
  std::string text = "[";
  for (const std::string& argument : arguments) text += (text.size() > 1 ? " " : "") + argument;
  return text + "]";
}

class ModeTable : public testing::Test {
 protected:
  ModeTable() { symlink(GLIMMER_SAVER, saver_.c_str()); }

  ChildRun Start(const std::vector<std::string>& arguments, const std::string& family = "nt") {
    return RunChild(saver_, arguments,
                    {{"GLIMMER_BACKEND", "headless"},
                     {"GLIMMER_CLOCK", "virtual"},
                     {"GLIMMER_SCREEN", "320x240"},
                     {"GLIMMER_INPUT", "2000:key:27"},
                     {"GLIMMER_PLATFORM", family},
                     {"GLIMMER_WINDOWS_DIR", DEMO_ROOT},
                     {"GLIMMER_REGISTRY", scratch_.Host("user.reg")},
                     {"XDG_RUNTIME_DIR", scratch_.Host()},
                     {"SDL_AUDIODRIVER", "dummy"}});
  }

  void Check(const std::vector<ModeCase>& cases, const std::string& family = "nt") {
    for (const ModeCase& c : cases) {
      ChildRun run = Start(c.arguments, family);
      EXPECT_FALSE(run.timedOut) << Describe(c.arguments);
      EXPECT_EQ(run.exitStatus, c.exitStatus) << Describe(c.arguments) << "\n" << run.errors;
    }
  }

  ScratchFolder scratch_;
  // The demo saver's name: the engine finds its package from it.
  std::string saver_ = scratch_.Host("glimmerdemo");
};

TEST_F(ModeTable, TheLetterSRunsTheFullScreenSaverWhateverFollows) {
  Check({{{"/S"}, 0},
         {{"-s"}, 0},
         {{"s"}, 0},
         {{"/s/p"}, 0},
         {{"/s", "1234"}, 0},
         {{"-", "-//", "/s"}, 0}});
}

TEST_F(ModeTable, APreviewNeedsAWindow) {
  Check({{{"/p"}, 255}, {{"/p:1234"}, 255}, {{"/p", "1234"}, 255}, {{"/l", "0"}, 255}, {{"/P4294967296"}, 255}});
}

TEST_F(ModeTable, OtherCharactersRunNothing) {
  Check({{{"/x"}, 255}, {{"/\ts"}, 255}, {{"/\xE9"}, 255}, {{"/\x01s"}, 255}, {{"?"}, 255}});
}

TEST_F(ModeTable, ThePasswordChangeBelongsToTheWindows9xFamily) {
  Check({{{"/a"}, 255}, {{"-A", "1234"}, 255}}, "nt");
  Check({{{"/a"}, 0}, {{"/a:1234"}, 0}}, "win9x");
}

TEST_F(ModeTable, TheEmptyTextAndTheLetterCShowTheSettings) {
  // The settings dialog opens; the Escape that ends each run cancels it, and
  // its result (IDCANCEL) is the exit code.
  Check({{{}, 2}, {{"/c"}, 2}, {{"-c:1234"}, 2}, {{"-", "//--"}, 2}});
}

}  // namespace
}  // namespace host_test
