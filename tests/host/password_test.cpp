// The password services on the Windows 95/98 family, with stand-in modules:
// when the verifier is loaded, how a close is confirmed through it, and the
// change-password mode. The NT family reads and loads nothing.
#include <gtest/gtest.h>

#include "password_modules.h"
#include "platform/clock.h"
#include "platform/modules.h"
#include "saver_run.h"
#include "stand_in_screen.h"

namespace host_test {
namespace {

// A key down and up of 'K': the input a person gives to end the saver, used as a script step.
std::function<void()> PressKey() {
  return [] {
    platform::InjectKey('K', true);
    platform::InjectKey('K', false);
  };
}

// What WatchCreation found at WM_CREATE; both stay false if the window is never created.
struct AtCreation {
  bool verifierLoaded = false;
  bool saverRunning = false;
};

// Watches the state the saver window finds when it is created.
void WatchCreation(SaverRun& run, AtCreation* seen) {
  // Returning false leaves every message, WM_CREATE included, to the saver's own handling.
  run.SetAnswer([seen](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_CREATE) {
      // Loaded means all three agree: the host's module handle, its verifier pointer and the
      // layer's record of PASSWORD.CPL.
      seen->verifierLoaded = saverHost.passwordModule != nullptr && saverHost.verifyPassword != nullptr &&
                             platform::LoadedLayerModule("PASSWORD.CPL") != nullptr;
      seen->saverRunning = platform::ScreenSaverRunningSetting();
    }
    return false;
  });
}

class Win9xPassword : public testing::Test {
 protected:
  Win9xPassword() {
    // Read by the host when the mode runs; SaverRun's destructor removes it again.
    setenv("GLIMMER_PLATFORM", "win9x", 1);
    InstallVerifierModule();
    // A known pointer place before each run, apart from the 400,400 a later test moves to.
    platform::InjectMouseMove(50, 50);
  }
  SaverRun run_;
};

// With the setting on, the verifier is already loaded and ScreenSaverRunning on when the window is
// created; a single TRUE answer ends the saver, and afterwards the module is freed and the setting
// switched off.
TEST_F(Win9xPassword, TheVerifierIsLoadedBeforeTheWindowAndFreedAfterTheLoop) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  AtCreation seen;
  WatchCreation(run_, &seen);
  Verifier().answers = {TRUE};
  Outcome outcome = run_.Run("/s", {{100, PressKey()}});
  EXPECT_TRUE(seen.verifierLoaded);
  EXPECT_TRUE(seen.saverRunning);
  EXPECT_EQ(Verifier().calls, 1);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_FALSE(outcome.ranToLimit);
  EXPECT_EQ(saverHost.passwordModule, nullptr);
  EXPECT_EQ(platform::LoadedLayerModule("PASSWORD.CPL"), nullptr);
  EXPECT_FALSE(platform::ScreenSaverRunningSetting());
}

// Timeline: the key at 100 asks, the hook's second makes the refusal return at 1100; the key at
// 1150, only 50 ms later, is refused without a call and the window is still there at 1290; the key
// at 1350, 250 ms after the refusal, asks again and gets TRUE.
TEST_F(Win9xPassword, AWrongAnswerKeepsTheSaverAndACloseSoonAfterIsRefusedWithoutAsking) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  // The user takes a second to answer wrongly, then rightly.
  Verifier().answers = {FALSE, TRUE};
  HWND asked = nullptr;
  Verifier().whileAsking = [&asked] {
    asked = saverHost.saverWindow;
    Sleep(1000);
  };
  bool cursorHiddenAfterRefusal = false;
  int callsBeforeQuietClose = -1, callsAfterQuietClose = -1;
  Outcome outcome = run_.Run("/s", {{100, PressKey()},  // asks; returns at 1100
                                    {1150,
                                     [&] {
                                       cursorHiddenAfterRefusal = !platform::CursorShown();
                                       callsBeforeQuietClose = Verifier().calls;
                                       PressKey()();
                                     }},
                                    {1290, [&] {
                                       callsAfterQuietClose = Verifier().calls;
                                       EXPECT_NE(saverHost.saverWindow, nullptr);
                                     }},
                                    {1350, PressKey()}});  // 250 ms after: asks again
  EXPECT_TRUE(cursorHiddenAfterRefusal);
  EXPECT_EQ(callsBeforeQuietClose, 1);
  EXPECT_EQ(callsAfterQuietClose, 1);
  EXPECT_EQ(Verifier().calls, 2);
  EXPECT_NE(asked, nullptr);
  // The verifier is handed the saver window that existed while it was asking.
  EXPECT_EQ(Verifier().lastWindow, asked);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_FALSE(outcome.ranToLimit);
  EXPECT_FALSE(platform::ScreenSaverRunningSetting());
}

// Everything the hook injects, including a posted WM_CLOSE dispatched inside the call, arrives
// while the verifier is asking; with one FALSE answer the saver then runs to the 3000 ms limit.
TEST_F(Win9xPassword, InputWhileTheVerifierAsksNeitherClosesNorAsksAgain) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  Verifier().answers = {FALSE};
  HWND asked = nullptr;
  Verifier().whileAsking = [&asked] {
    asked = saverHost.saverWindow;
    // The verifier's own modal loop dispatches what comes meanwhile.
    platform::InjectKey('Q', true);
    platform::InjectMouseMove(400, 400);
    PostMessageA(saverHost.saverWindow, WM_CLOSE, 0, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    platform::InjectKey('Q', false);
  };
  Outcome outcome = run_.Run("/s", {{100, PressKey()}}, 3000);
  EXPECT_EQ(Verifier().calls, 1);
  EXPECT_EQ(Verifier().lastWindow, asked);
  EXPECT_TRUE(outcome.ranToLimit);
  // The refusal took the pointer's place as the new reference.
  EXPECT_EQ(saverHost.savedCursorPos.x, 400);
  EXPECT_EQ(saverHost.savedCursorPos.y, 400);
}

// Each of these counts as off: no verifier is loaded, the key at 100 closes at once and closing
// ends at 1.
TEST_F(Win9xPassword, WithoutThePasswordSettingTheFirstCloseEndsTheSaver) {
  struct Case {
    const char* name;
    std::string settings;
  };
  const Case cases[] = {
      {"no settings at all", ""},
      {"value off", PasswordSetting("dword:00000000")},
      {"key without the value", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Other\"=dword:00000001\n"},
      {"a value longer than four bytes", PasswordSetting("hex:01,00,00,00,00")},
      {"one zero byte", PasswordSetting("hex:00")},
  };
  for (const Case& c : cases) {
    run_.WriteSettings(c.settings);
    InstallVerifierModule();
    AtCreation seen;
    WatchCreation(run_, &seen);
    Outcome outcome = run_.Run("/s", {{100, PressKey()}});
    EXPECT_FALSE(seen.verifierLoaded) << c.name;
    EXPECT_FALSE(seen.saverRunning) << c.name;
    EXPECT_EQ(Verifier().calls, 0) << c.name;
    EXPECT_EQ(outcome.closeAtMs, 100) << c.name;
    EXPECT_EQ(saverHost.closing, 1u) << c.name;
    EXPECT_EQ(outcome.result, 0) << c.name;
  }
}

// Each value has a nonzero byte within four bytes, so the number is nonzero and counts as on;
// compare "hex:00" and the five-byte value above, which count as off.
TEST_F(Win9xPassword, ShortAndOddlyTypedValuesCountByTheirBytes) {
  // A value shorter than four bytes fills the low bytes of a number that
  // starts at zero.
  const char* onValues[] = {"hex:01", "hex:00,01", "hex:00,00,00,80", "\"1\"", "hex(0):02"};
  for (const char* value : onValues) {
    run_.WriteSettings(PasswordSetting(value));
    // Resets the log and answers for each value.
    InstallVerifierModule();
    AtCreation seen;
    WatchCreation(run_, &seen);
    Verifier().answers = {TRUE};
    run_.Run("/s", {{100, PressKey()}});
    EXPECT_TRUE(seen.verifierLoaded) << value;
    EXPECT_EQ(Verifier().calls, 1) << value;
  }
}

// PASSWORD.CPL loads but lacks the export, so it is freed at once and the first close ends the
// saver as if the setting were off.
TEST_F(Win9xPassword, AModuleWithoutTheVerifierIsFreedAndTheSaverNeedsNoPassword) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  InstallVerifierModule(false);
  AtCreation seen;
  WatchCreation(run_, &seen);
  Outcome outcome = run_.Run("/s", {{100, PressKey()}});
  EXPECT_FALSE(seen.verifierLoaded);
  EXPECT_FALSE(seen.saverRunning);
  EXPECT_EQ(platform::LoadedLayerModule("PASSWORD.CPL"), nullptr);
  EXPECT_EQ(outcome.closeAtMs, 100);
  EXPECT_EQ(outcome.result, 0);
}

// A preview inside a foreign window loads no verifier even with the setting on; the posted
// WM_CLOSE at 100 ends it.
TEST_F(Win9xPassword, APreviewNeverLoadsTheVerifierAndClosesWithoutIt) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  AtCreation seen;
  WatchCreation(run_, &seen);
  HWND host = platform::CreateForeignWindow(RECT{0, 0, 200, 150});
  // The host window's handle goes on the command line as a decimal number.
  Outcome outcome = run_.Run("/p " + std::to_string(reinterpret_cast<uintptr_t>(host)),
                             {{100, [] { PostMessageA(saverHost.saverWindow, WM_CLOSE, 0, 0); }}});
  EXPECT_FALSE(seen.verifierLoaded);
  EXPECT_EQ(Verifier().calls, 0);
  EXPECT_EQ(outcome.closeAtMs, 100);
  EXPECT_FALSE(outcome.ranToLimit);
}

TEST_F(Win9xPassword, TheAutoPlayMessageClosesAndAsksTheShellToCancelWhileAVerifierIsLoaded) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  Verifier().answers = {TRUE};
  // Starts at -5 so an unsent message cannot pass for 0 or 1.
  LRESULT answer = -5;
  Outcome outcome = run_.Run("/s", {{100, [&answer] {
                                       answer = SendMessageA(saverHost.saverWindow, saverHost.autoPlayMessage, 0, 0);
                                     }}});
  // The message answers 1 and the close follows at once; the verifier is still asked, and its TRUE
  // ends the run.
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(outcome.closeAtMs, 100);
  EXPECT_EQ(Verifier().calls, 1);
  EXPECT_EQ(outcome.result, 0);
}

TEST_F(Win9xPassword, AWindowThatCannotBeCreatedStillUnloadsTheVerifier) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  // Answering WM_CREATE with -1 makes window creation fail.
  run_.SetAnswer([](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_CREATE) return false;
    *result = -1;
    return true;
  });
  Outcome outcome = run_.Run("/s", {});
  EXPECT_EQ(outcome.result, kNoWindowExitCode);
  EXPECT_NE(outcome.result, 0);
  EXPECT_FALSE(outcome.ranToLimit);
  EXPECT_EQ(platform::LoadedLayerModule("PASSWORD.CPL"), nullptr);
  EXPECT_FALSE(platform::ScreenSaverRunningSetting());
}

TEST_F(Win9xPassword, ASecondLoadFreesTheFirst) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  // No RunSaverMode runs here, so the family is set by hand on a freshly reset host.
  ResetHostState();
  saverHost.isWin9x = true;
  // Loading twice still leaves one module to free: after a single unload PASSWORD.CPL is gone.
  LoadPasswordVerifier();
  LoadPasswordVerifier();
  EXPECT_NE(saverHost.verifyPassword, nullptr);
  EXPECT_TRUE(platform::ScreenSaverRunningSetting());
  UnloadPasswordVerifier();
  EXPECT_EQ(platform::LoadedLayerModule("PASSWORD.CPL"), nullptr);
  EXPECT_FALSE(platform::ScreenSaverRunningSetting());
  UnloadPasswordVerifier();  // nothing left to free
  EXPECT_EQ(saverHost.passwordModule, nullptr);
}

TEST_F(Win9xPassword, AFaultSwitchesSaverRunningOff) {
  run_.WriteSettings(PasswordSetting("dword:00000001"));
  bool runningBeforeFault = false;
  run_.SetAnswer([&runningBeforeFault](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    // Timer 3 fires 100 ms after creation.
    if (message == WM_CREATE) SetTimer(window, 3, 100, nullptr);
    if (message == WM_TIMER) {
      runningBeforeFault = platform::ScreenSaverRunningSetting();
      *static_cast<volatile int*>(nullptr) = 1;
    }
    return false;
  });
  Outcome outcome = run_.Run("/s", {});
  EXPECT_TRUE(runningBeforeFault);
  EXPECT_EQ(outcome.result, kFaultExitCode);
  EXPECT_NE(outcome.result, 0);
  EXPECT_FALSE(platform::ScreenSaverRunningSetting());
}

// GLIMMER_PLATFORM is unset here, and the host reports isWin9x false; it loads no verifier and
// asks nothing whatever the setting says.
TEST(NtPassword, TheNtFamilyLoadsNoVerifierWhateverTheSetting) {
  SaverRun run;
  InstallVerifierModule();
  run.WriteSettings(PasswordSetting("dword:00000001"));
  AtCreation seen;
  WatchCreation(run, &seen);
  Outcome outcome = run.Run("/s", {{100, PressKey()}});
  EXPECT_FALSE(saverHost.isWin9x);
  EXPECT_FALSE(seen.verifierLoaded);
  EXPECT_FALSE(seen.saverRunning);
  EXPECT_EQ(Verifier().calls, 0);
  EXPECT_EQ(saverHost.closing, 0u);  // the first close destroys the window unconfirmed
  EXPECT_EQ(outcome.closeAtMs, 100);
  EXPECT_EQ(outcome.result, 0);
}

// Runs the change-password mode with no saver window; the host passes "SCRSAVE" as provider, an
// owner window, and zeros where ChangeLog's defaults are 1, which proves both were passed.
TEST(PasswordChange, TheChangeServiceGetsTheProviderAndTheOwner) {
  setenv("GLIMMER_PLATFORM", "win9x", 1);
  SaverRun run;
  HWND owner = platform::CreateForeignWindow(RECT{0, 0, 100, 100});
  std::string number = std::to_string(reinterpret_cast<uintptr_t>(owner));
  struct Case {
    std::string arguments;
    HWND owner;
  };
  // A number after spaces or straight after the letter names the owner; after a colon, missing, or
  // not a window (99999), the foreground window is used.
  const Case cases[] = {{"/a " + number, owner},
                        {"/a   " + number, owner},
                        {"-a" + number, owner},
                        {"/a:" + number, GetForegroundWindow()},
                        {"/a", GetForegroundWindow()},
                        {"/a 99999", GetForegroundWindow()}};
  for (const Case& c : cases) {
    InstallChangeModule();
    Outcome outcome = run.Run(c.arguments, {});
    EXPECT_EQ(outcome.result, 0) << c.arguments;
    EXPECT_FALSE(outcome.sawWindow) << c.arguments;
    EXPECT_EQ(PasswordChange().calls, 1) << c.arguments;
    EXPECT_EQ(PasswordChange().provider, "SCRSAVE") << c.arguments;
    EXPECT_EQ(PasswordChange().owner, c.owner) << c.arguments;
    EXPECT_EQ(PasswordChange().reserved1, 0u) << c.arguments;
    EXPECT_EQ(PasswordChange().reserved2, nullptr) << c.arguments;
    // MPR.DLL is freed again once the change returns.
    EXPECT_EQ(platform::LoadedLayerModule("MPR.DLL"), nullptr) << c.arguments;
  }
}

// With MPR.DLL absent the mode shows nothing and still returns 0; on the NT family the same mode
// returns -1 without calling the change even though MPR.DLL is present.
TEST(PasswordChange, WithoutTheChangeServiceNothingIsShownAndTheModeStillSucceeds) {
  setenv("GLIMMER_PLATFORM", "win9x", 1);
  SaverRun run;
  InstallChangeModule(false);
  Outcome outcome = run.Run("/a", {});
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(PasswordChange().calls, 0);

  setenv("GLIMMER_PLATFORM", "nt", 1);
  InstallChangeModule(true);
  EXPECT_EQ(run.Run("/a", {}).result, -1);
  EXPECT_EQ(PasswordChange().calls, 0);
}

}  // namespace
}  // namespace host_test
