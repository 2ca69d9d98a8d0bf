// The scene window leaves with the keyboard focus and comes back one second
// after the focus does (a dialog of the saver's own, such as the password
// verifier's, takes the focus for a while).
#include <gtest/gtest.h>

#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "screen_run.h"

namespace {

using namespace saver_test;

// kNone changes nothing at its time, so the step only checks the scene.
enum class Focus { kNone, kLose, kReturn };
enum class Scene { kPresent, kAbsent };

struct FocusStep {
  uint64_t at;  // ms after the saver window's creation
  Focus focus;
  Scene expected;  // just after the step
};

struct FocusCase {
  const char* name;
  std::vector<FocusStep> steps;
  // Counts distinct scene windows seen present other than the first.
  int rebuilds;  // scene windows made after the first
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class SceneFollowsFocus : public ::testing::TestWithParam<FocusCase> {};

// Each step schedules a focus change at `at` and a check at `at + 1`, so the check sees the state
// after the focus change has been handled.
TEST_P(SceneFollowsFocus, Table) {
  const FocusCase& c = GetParam();
  ScreenRun run(160, 120);
  run.WritePackage(PanelPackage(""));
  std::vector<HWND> made;
  HWND first = nullptr;
  run.At(0, [&] { first = Screen().sceneWindow; });
  for (const FocusStep& step : c.steps) {
    // The step is copied into each callback because the callbacks run later, inside run.Run.
    run.At(step.at, [&, step] {
      if (step.focus == Focus::kLose) SetFocus(nullptr);
      if (step.focus == Focus::kReturn) SetFocus(saverHost.saverWindow);
    });
    run.At(step.at + 1, [&, step] {
      SCOPED_TRACE("at " + std::to_string(step.at));
      if (step.expected == Scene::kPresent) {
        ASSERT_TRUE(IsWindow(Screen().sceneWindow));
        EXPECT_TRUE(IsChild(saverHost.saverWindow, Screen().sceneWindow));
        // A rebuild counts once, however many steps see it: it must differ from the first window
        // and from the last one recorded. In the first case, the window seen at 4000 and at 9000
        // is the same, so `made` holds one.
        if (Screen().sceneWindow != first && (made.empty() || made.back() != Screen().sceneWindow)) made.push_back(Screen().sceneWindow);
      } else {
        // Absent means destroyed, not hidden: the first window and every rebuilt one must no
        // longer be windows.
        EXPECT_EQ(Screen().sceneWindow, nullptr);
        EXPECT_FALSE(IsWindow(first));
        for (HWND gone : made) EXPECT_FALSE(IsWindow(gone));
      }
    });
  }
  // Runs 100 ms past the last step so that its check at `at + 1` runs.
  EXPECT_EQ(run.Run(c.steps.back().at + 100), 0);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(int(made.size()), c.rebuilds);
}

// The scene returns one second after the last return of focus. If the focus is lost again before
// then, the scene stays absent: in the third case the focus returns at 2300 and is lost at 2900,
// so no scene appears until 7000 + 1000.
const FocusCase kFocusCases[] = {
    {"LostThenBackBuildsASecondLater",
     {{2000, Focus::kLose, Scene::kAbsent},
      {3000, Focus::kReturn, Scene::kAbsent},
      {3998, Focus::kNone, Scene::kAbsent},
      {4000, Focus::kNone, Scene::kPresent},
      {9000, Focus::kNone, Scene::kPresent}},
     1},
    {"LossAndReturnWithinASecondRebuildsOnce",
     {{2000, Focus::kLose, Scene::kAbsent},
      {2300, Focus::kReturn, Scene::kAbsent},
      {2600, Focus::kLose, Scene::kAbsent},
      {2800, Focus::kReturn, Scene::kAbsent},
      {3798, Focus::kNone, Scene::kAbsent},
      {3800, Focus::kNone, Scene::kPresent},
      {8000, Focus::kNone, Scene::kPresent}},
     1},
    {"LossBeforeTheTickKeepsItAbsent",
     {{2000, Focus::kLose, Scene::kAbsent},
      {2300, Focus::kReturn, Scene::kAbsent},
      {2900, Focus::kLose, Scene::kAbsent},
      {6000, Focus::kNone, Scene::kAbsent},
      {7000, Focus::kReturn, Scene::kAbsent},
      {8000, Focus::kNone, Scene::kPresent}},
     1},
    {"TwoLossesTwoRebuilds",
     {{2000, Focus::kLose, Scene::kAbsent},
      {2100, Focus::kReturn, Scene::kAbsent},
      {3100, Focus::kNone, Scene::kPresent},
      {4000, Focus::kLose, Scene::kAbsent},
      {4100, Focus::kReturn, Scene::kAbsent},
      {5100, Focus::kNone, Scene::kPresent}},
     2},
};

INSTANTIATE_TEST_SUITE_P(Steps, SceneFollowsFocus, ::testing::ValuesIn(kFocusCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
