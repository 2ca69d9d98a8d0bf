// A fault inside a mode ends the process with a failure status and a report
// on standard error; it never hangs and never passes for success.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

namespace host_test {
namespace {

TEST(ExceptionGuard, AFaultInAModeEndsTheProcessWithAFailureStatus) {
  for (const char* where : {"create", "loop"}) {
    for (const char* family : {"nt", "win9x"}) {
      ScratchFolder scratch;
      test_support::ChildRun run = test_support::RunChild(FAULTING_SAVER, {"/s"},
                              {{{"GLIMMER_BACKEND", "headless"},
                               {"GLIMMER_CLOCK", "virtual"},
                               {"GLIMMER_PLATFORM", family},
                               {"GLIMMER_TEST_FAULT", where},
                               {"GLIMMER_REGISTRY", scratch.Host("user.reg")},
                               {"XDG_RUNTIME_DIR", scratch.Host()}},
                               "",
                               20000});
      EXPECT_FALSE(run.timedOut) << where << " " << family;
      EXPECT_EQ(run.exitStatus, 255) << where << " " << family;
      EXPECT_NE(run.errors.find("fault"), std::string::npos) << where << " " << family << ": " << run.errors;
    }
  }
}

}  // namespace
}  // namespace host_test
