// What ends the saver and what does not: input on the headless screen, the
// saver run by its own modes under the virtual clock.
#include <gtest/gtest.h>

#include "platform/modules.h"
#include "saver_run.h"
#include "stand_in_screen.h"

namespace host_test {
namespace {

// Each move case starts from this point, and MoveBy offsets are taken from it, not from the move
// before.
const POINT kReference = {100, 100};

void PlaceCursorAtReference() { platform::InjectMouseMove(kReference.x, kReference.y); }

std::function<void()> MoveBy(int dx, int dy) {
  return [dx, dy] { platform::InjectMouseMove(kReference.x + dx, kReference.y + dy); };
}

// Posts rather than injects, so the saver window gets the message while the pointer and key state
// stay as they are. The window handle is read when the step runs, not when the step is made.
std::function<void()> Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return [=] { PostMessageA(saverHost.saverWindow, message, wParam, lParam); };
}

struct MoveCase {
  const char* name;
  std::vector<POINT> offsets;  // one move every 100 ms, from the reference
  int closingMove;             // 1-based; 0 = the saver keeps running
};

// The cases fit a limit on the horizontal plus vertical distance from the reference: 2+2=4 keeps
// running and 3+2=5 closes. (4,0) then (0,4) never close, because each move is measured from the
// reference, not from the last move.
TEST(CloseRules, MouseMovesCloseOnlyBeyondFourPixelsFromTheReference) {
  const MoveCase cases[] = {
      {"2 right, 2 down", {{2, 2}}, 0},
      {"3 right, 2 down", {{3, 2}}, 1},
      {"2 left, 3 up", {{-2, -3}}, 1},
      {"five single pixels the same way", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 5},
      {"small moves that come back", {{4, 0}, {0, 0}, {-4, 0}, {0, 4}}, 0},
      {"far in one jump", {{0, 300}}, 1},
  };
  // One SaverRun serves every case, and the cursor goes back to the reference before each case.
  SaverRun run;
  for (const MoveCase& c : cases) {
    PlaceCursorAtReference();
    std::vector<Step> script;
    // The first move lands at 100 ms and each next one 100 ms later, so move n closes at 100*n ms;
    // the fifth single pixel closes at 500.
    unsigned at = 100;
    for (POINT offset : c.offsets) {
      script.push_back({at, MoveBy(offset.x, offset.y)});
      at += 100;
    }
    // The limit leaves 500 ms after the last move, so a case that does not close must run to the
    // limit.
    Outcome outcome = run.Run("/s", script, at + 500);
    ASSERT_TRUE(outcome.sawWindow) << c.name;
    if (c.closingMove == 0) {
      EXPECT_TRUE(outcome.ranToLimit) << c.name;
      EXPECT_EQ(outcome.closeAtMs, -1) << c.name;
    } else {
      EXPECT_FALSE(outcome.ranToLimit) << c.name;
      EXPECT_EQ(outcome.closeAtMs, 100 * c.closingMove) << c.name;
      EXPECT_EQ(outcome.result, 0) << c.name;
    }
  }
}

TEST(CloseRules, TheCursorPositionCountsNotTheMessage) {
  SaverRun run;
  PlaceCursorAtReference();
  // A move message naming a far point while the pointer stands on the
  // reference changes nothing.
  Outcome outcome = run.Run("/s", {{100, Post(WM_MOUSEMOVE, 0, MAKELPARAM(700, 500))}}, 1000);
  // The message did reach the screen, so it was the pointer's real, unchanged place that kept the
  // saver open.
  EXPECT_TRUE(ScreenSaw(WM_MOUSEMOVE));
  EXPECT_TRUE(outcome.ranToLimit);
  EXPECT_EQ(outcome.closeAtMs, -1);
}

// Where the system cannot tell the pointer's place until it enters the
// saver window (Wayland), the reference is where it is first seen, not the
// unknown place at the start.
TEST(CloseRules, APointerFirstSeenAfterTheStartIsTheReference) {
  const MoveCase cases[] = {
      {"2 right, 2 down", {{2, 2}}, 0},
      {"3 right, 2 down", {{3, 2}}, 1},
  };
  SaverRun run;
  for (const MoveCase& c : cases) {
    // The pointer is set to 0,0 and then made unseen, so the start gives no usable place; it is
    // first seen on the reference at 100 ms.
    platform::InjectMouseMove(0, 0);
    platform::InjectPointerUnseen();
    std::vector<Step> script = {{100, [] { platform::InjectPointerSeen(kReference.x, kReference.y); }}};
    // Moves start at 200 ms, one step after the pointer is seen, which is why move n closes at 100
    // + 100*n.
    unsigned at = 200;
    for (POINT offset : c.offsets) {
      script.push_back({at, MoveBy(offset.x, offset.y)});
      at += 100;
    }
    Outcome outcome = run.Run("/s", script, at + 500);
    ASSERT_TRUE(outcome.sawWindow) << c.name;
    EXPECT_TRUE(ScreenSaw(WM_MOUSEMOVE)) << c.name;
    if (c.closingMove == 0) {
      EXPECT_TRUE(outcome.ranToLimit) << c.name;
    } else {
      EXPECT_EQ(outcome.closeAtMs, 100 + 100 * c.closingMove) << c.name;
    }
  }
}

struct InputCase {
  const char* name;
  std::function<void()> input;
  bool closes;
};

// Shared by the full-screen test, where closes says whether the input ends the saver, and by the
// preview test, where none of these inputs may end it.
std::vector<InputCase> InputCases() {
  using platform::InjectKey;
  using platform::InjectMouseButton;
  using platform::MouseButton;
  return {
      {"key down", [] { InjectKey('A', true); InjectKey('A', false); }, true},
      {"system key down", [] { InjectKey(VK_MENU, true); InjectKey(VK_MENU, false); }, true},
      {"left button down", [] { InjectMouseButton(MouseButton::kLeft, true, 100, 100); }, true},
      {"right button down", [] { InjectMouseButton(MouseButton::kRight, true, 100, 100); }, true},
      {"middle button down", [] { InjectMouseButton(MouseButton::kMiddle, true, 100, 100); }, true},
      {"key up alone", [] { InjectKey('B', false); }, false},
      {"character", Post(WM_CHAR, 'x', 1), false},
      {"wheel", [] { platform::InjectMouseWheel(120); }, false},
      {"left button up", [] { InjectMouseButton(MouseButton::kLeft, false, 100, 100); }, false},
      {"right button up", [] { InjectMouseButton(MouseButton::kRight, false, 100, 100); }, false},
      {"the program loses the focus", [] { platform::InjectFocus(nullptr); }, true},
      {"activation of the program", Post(WM_ACTIVATEAPP, 1), false},
      {"power broadcast", Post(WM_POWERBROADCAST, 7), true},
      {"critical resume", Post(WM_POWER, PWR_CRITICALRESUME), true},
      {"other power message", Post(WM_POWER, 1), false},
      {"key up message", Post(WM_KEYUP, 'C', 0xC0000001), false},
      {"system key up message", Post(WM_SYSKEYUP, VK_MENU, 0xC0000001), false},
      {"double click message", Post(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 100)), false},
  };
}

// Each input comes at 100 ms of a 1000 ms run: a closing one ends the run at exactly 100 with
// result 0, and any other lets it run to the limit.
TEST(CloseRules, KeysButtonsAndLossOfActivationCloseOtherInputDoesNot) {
  SaverRun run;
  for (const InputCase& c : InputCases()) {
    PlaceCursorAtReference();
    Outcome outcome = run.Run("/s", {{100, c.input}}, 1000);
    ASSERT_TRUE(outcome.sawWindow) << c.name;
    if (c.closes) {
      EXPECT_EQ(outcome.closeAtMs, 100) << c.name;
      EXPECT_FALSE(outcome.ranToLimit) << c.name;
      EXPECT_EQ(outcome.result, 0) << c.name;
    } else {
      EXPECT_EQ(outcome.closeAtMs, -1) << c.name;
      EXPECT_TRUE(outcome.ranToLimit) << c.name;
    }
  }
}

TEST(CloseRules, NothingButTheAutoPlayMessageClosesAPreview) {
  // Win9x family: the NT test below sees no AutoPlay message registered.
  setenv("GLIMMER_PLATFORM", "win9x", 1);
  SaverRun run;
  HWND host = platform::CreateForeignWindow(RECT{200, 100, 520, 340});
  // The preview host's handle goes after /p as a decimal number, the form ParseWindowHandle reads.
  std::string arguments = "/p " + std::to_string(reinterpret_cast<uintptr_t>(host));
  std::vector<Step> script;
  unsigned at = 100;
  // at += 100 raises the time before each step, so the inputs come at 200, 300 and on, 100 ms
  // apart.
  for (const InputCase& c : InputCases()) script.push_back({at += 100, c.input});
  // Raw posts of the press messages too, since in preview even those must not close.
  for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN})
    script.push_back({at += 100, Post(message)});
  // A move of 200 pixels, far past what closes the saver full screen.
  script.push_back({at += 100, MoveBy(0, 200)});
  script.push_back({at += 100, Post(WM_ACTIVATEAPP, 0)});
  // The limit is 1000 ms past the last step.
  Outcome outcome = run.Run(arguments, script, at + 1000);
  EXPECT_TRUE(outcome.sawWindow);
  EXPECT_TRUE(saverHost.previewMode);
  EXPECT_TRUE(outcome.ranToLimit);
  EXPECT_EQ(outcome.closeAtMs, -1);
  // The screen still got the presses, so in preview they are passed on rather than closing the
  // saver.
  EXPECT_TRUE(ScreenSaw(WM_KEYDOWN));
  EXPECT_TRUE(ScreenSaw(WM_LBUTTONDOWN));

  // A second run sends the registered QueryCancelAutoPlay message at 300 ms, and that alone ends
  // the preview at that moment with result 0.
  Outcome autoPlay = run.Run(arguments, {{300, [] {
                                           UINT message = RegisterWindowMessageA("QueryCancelAutoPlay");
                                           // No verifier in preview: the shell is not asked to cancel.
                                           EXPECT_EQ(SendMessageA(saverHost.saverWindow, message, 0, 0), 0);
                                         }}},
                             3000);
  EXPECT_NE(saverHost.autoPlayMessage, 0u);
  EXPECT_EQ(autoPlay.closeAtMs, 300);
  EXPECT_FALSE(autoPlay.ranToLimit);
  EXPECT_EQ(autoPlay.result, 0);
}

TEST(CloseRules, TheAutoPlayMessageMeansNothingOnTheNtFamily) {
  SaverRun run;
  PlaceCursorAtReference();
  // RegisterWindowMessageA gives the same number for the same name to every caller in a session,
  // so this is the very message a Win9x preview closes on; here the saver runs on.
  UINT message = RegisterWindowMessageA("QueryCancelAutoPlay");
  Outcome outcome = run.Run("/s", {{100, Post(message)}}, 1000);
  EXPECT_EQ(saverHost.autoPlayMessage, 0u);
  EXPECT_TRUE(outcome.ranToLimit);
}

// WM_SYSCOMMAND is sent, so its answer can be seen: full screen, the three dropped commands are
// answered 0 without reaching the screen, and any other command passes on.
TEST(SaverClassProc, DropsSwitchingAndTheSystemSaverFullScreenOnly) {
  struct Case {
    WPARAM command;
    bool reachesScreen;
  };
  const Case cases[] = {{SC_SCREENSAVE, false}, {SC_NEXTWINDOW, false}, {SC_PREVWINDOW, false},
                        {SC_SCREENSAVE | 1, true},  // compared whole, not masked
                        {SC_MOVE, true}};
  SaverRun run;
  for (const Case& c : cases) {
    PlaceCursorAtReference();
    LRESULT answer = -5;
    run.Run("/s", {{100, [&] { answer = SendMessageA(saverHost.saverWindow, WM_SYSCOMMAND, c.command, 0); }}}, 500);
    EXPECT_EQ(ScreenSaw(WM_SYSCOMMAND), c.reachesScreen) << std::hex << c.command;
    if (!c.reachesScreen) {
      EXPECT_EQ(answer, 0) << std::hex << c.command;
    }
  }

  HWND host = platform::CreateForeignWindow(RECT{0, 0, 320, 240});
  // No blank between /p and the number. The preview still runs and lets SC_SCREENSAVE through,
  // since that drop applies full screen only.
  std::string preview = "/p" + std::to_string(reinterpret_cast<uintptr_t>(host));
  run.Run(preview, {{100, [] { SendMessageA(saverHost.saverWindow, WM_SYSCOMMAND, SC_SCREENSAVE, 0); }}}, 500);
  EXPECT_TRUE(ScreenSaw(WM_SYSCOMMAND));
}

// The saver keeps its title whether WM_SETTEXT is sent or SetWindowTextA is called, and the screen
// never sees the message.
TEST(SaverClassProc, KeepsItsTitleAndHidesTheCursorFullScreen) {
  SaverRun run;
  PlaceCursorAtReference();
  bool hiddenWhileRunning = true;
  std::string title;
  LRESULT setText = -5;
  run.Run("/s",
          {{100,
            [&] {
              setText = SendMessageA(saverHost.saverWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other"));
              SetWindowTextA(saverHost.saverWindow, "Other");
              char text[64] = {};
              GetWindowTextA(saverHost.saverWindow, text, sizeof text);
              title = text;
              // Read inside the step, while the saver is still running.
              hiddenWhileRunning = !platform::CursorShown();
            }}},
          500);
  EXPECT_EQ(setText, 0);
  EXPECT_EQ(title, "Screen Saver");
  EXPECT_FALSE(ScreenSaw(WM_SETTEXT));
  EXPECT_TRUE(hiddenWhileRunning);
}

// Under /l with a host handle, help and context-menu requests are answered 1 by the saver itself
// and not passed on, and the cursor stays shown.
TEST(SaverClassProc, HelpOverThePreviewIsAnsweredForTheHost) {
  SaverRun run;
  HWND host = platform::CreateForeignWindow(RECT{0, 0, 320, 240});
  std::string preview = "/l " + std::to_string(reinterpret_cast<uintptr_t>(host));
  LRESULT help = -5, menu = -5;
  bool cursorShown = false;
  run.Run(preview,
          {{100,
            [&] {
              help = SendMessageA(saverHost.saverWindow, WM_HELP, 0, 0);
              menu = SendMessageA(saverHost.saverWindow, WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
              cursorShown = platform::CursorShown();
            }}},
          500);
  EXPECT_EQ(help, 1);
  EXPECT_EQ(menu, 1);
  EXPECT_FALSE(ScreenSaw(WM_HELP));
  EXPECT_FALSE(ScreenSaw(WM_CONTEXTMENU));
  EXPECT_TRUE(cursorShown);
}

// IMM32.DLL is not among the layer's modules: the input method steps are
// skipped. A module of that name that the process has loaded is used, by
// name, as the platform's would be.
struct ContextCall {
  HWND window;
  InputContext context;
};
std::vector<ContextCall> contextCalls;
InputContext contextGivenBack = nullptr;

// Stands in for the IMM32 export: records each call and returns contextGivenBack on the first call
// only, nullptr after that.
InputContext WINAPI ImmAssociateContext(HWND window, InputContext context) {
  contextCalls.push_back({window, context});
  return contextCalls.size() == 1 ? contextGivenBack : nullptr;
}

TEST(SaverClassProc, TheInputMethodIsDetachedOnlyWhenIMM32IsAlreadyLoaded) {
  SaverRun run;
  // Before any IMM32.DLL module is registered, neither the module nor the function is found.
  run.Run("/s", {{100, MoveBy(50, 50)}});
  EXPECT_EQ(saverHost.imeModule, nullptr);
  EXPECT_EQ(saverHost.associateContext, nullptr);

  const platform::ModuleExport exports[] = {
      {"ImmAssociateContext", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(ImmAssociateContext))}};
  platform::RegisterLayerModule("IMM32.DLL", exports, 1);
  // Present but not loaded by the program: still not used.
  run.Run("/s", {{100, MoveBy(0, 50)}});
  EXPECT_TRUE(contextCalls.empty());

  // Loading it here is what makes the module count as already loaded for the runs that follow.
  HMODULE imm = LoadLibraryA("IMM32.DLL");
  ASSERT_NE(imm, nullptr);
  // A made-up non-null handle, compared only for identity.
  InputContext context = reinterpret_cast<InputContext>(0x5A5A);
  // Once with a previous context to give back, and once with none.
  for (InputContext given : {context, static_cast<InputContext>(nullptr)}) {
    contextCalls.clear();
    contextGivenBack = given;
    HWND created = nullptr;
    run.Run("/s", {{100, [&created] {
                      created = saverHost.saverWindow;
                      // Moves the pointer far off to end the run.
                      platform::InjectMouseMove(0, 0);
                    }}});
    EXPECT_EQ(saverHost.imeModule, imm);
    ASSERT_GE(contextCalls.size(), 1u);
    EXPECT_EQ(contextCalls[0].window, created);
    // The first call detaches: it gives the new window no context.
    EXPECT_EQ(contextCalls[0].context, nullptr);
    if (given != nullptr) {
      // The detached context goes back at destruction.
      ASSERT_EQ(contextCalls.size(), 2u);
      EXPECT_EQ(contextCalls[1].window, created);
      EXPECT_EQ(contextCalls[1].context, context);
    } else {
      // With nothing given back, nothing is restored, so there is no second call.
      EXPECT_EQ(contextCalls.size(), 1u);
    }
  }
  FreeLibrary(imm);
}

}  // namespace
}  // namespace host_test
