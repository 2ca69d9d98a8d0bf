// The run modes as a person's system starts them: the built saver executable
// under a saver's name, on the headless screen under the virtual clock, each
// run ended by the key that GLIMMER_INPUT presses after two seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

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

  test_support::ChildRun Start(const std::vector<std::string>& arguments, const std::string& family = "nt",
                 const std::string& input = "2000:key:27", unsigned timeoutMs = 60000) {
    return test_support::RunChild(saver_, arguments,
                                  {{{"GLIMMER_BACKEND", "headless"},
                     {"GLIMMER_CLOCK", "virtual"},
                     {"GLIMMER_SCREEN", "320x240"},
                     {"GLIMMER_INPUT", input},
                     {"GLIMMER_PLATFORM", family},
                     {"GLIMMER_WINDOWS_DIR", DEMO_ROOT},
                     {"GLIMMER_REGISTRY", scratch_.Host("user.reg")},
                     {"XDG_RUNTIME_DIR", scratch_.Host()},
                     {"SDL_AUDIODRIVER", "dummy"}},
                                   "",
                                   timeoutMs});
  }

  void Check(const std::vector<ModeCase>& cases, const std::string& family = "nt") {
    for (const ModeCase& c : cases) {
      test_support::ChildRun run = Start(c.arguments, family);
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

TEST_F(ModeTable, ScriptedInputEndsTheSaverAsAPersonWould) {
  struct Case {
    const char* input;
    bool wellFormed;
  };
  // Nothing else ends these runs: a saver that missed its input would run
  // until the time limit.
  const Case cases[] = {
      {"1000:move:300:200", true},
      {"1000:click:10:10", true},
      {"1000:unfocus", true},
      {"1000:key:0x41", true},
      {"1000:move:nowhere,1000:key:999,1000:dance,later:key:65,1500:key:27", false},
  };
  for (const Case& c : cases) {
    test_support::ChildRun run = Start({"/s"}, "nt", c.input, 15000);
    EXPECT_FALSE(run.timedOut) << c.input;
    EXPECT_EQ(run.exitStatus, 0) << c.input;
    // Malformed events are named and skipped.
    EXPECT_EQ(run.errors.find("GLIMMER_INPUT: ignoring") == std::string::npos, c.wellFormed)
        << c.input << ": " << run.errors;
  }
}

}  // namespace
}  // namespace host_test
