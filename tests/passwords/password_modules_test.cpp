// PASSWORD.CPL and MPR.DLL of the Windows 95/98 family, reached the way the
// saver reaches them (LoadLibraryA and GetProcAddress), driven through their
// dialogs with keys, against a scratch settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testing.h"
#include "tests/support/scratch_folder.h"
#include "win32.h"

namespace {

using Verify = BOOL(WINAPI*)(HWND);
using Change = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

// Steps run one by one from a thread timer while a module's dialog runs.
// Keys that follow a Tab go in a step of their own: keys are addressed to
// the focus when they happen.
std::vector<std::function<void()>> steps;
size_t nextStep = 0;
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD) {
  if (nextStep < steps.size()) steps[nextStep++]();
}

void Press(UINT key) {
  platform::InjectKey(key, true);
  platform::InjectKey(key, false);
}

void Type(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) Press(static_cast<UINT>(*p >= 'a' ? *p - 'a' + 'A' : *p));
}

std::string ActiveCaption() {
  char caption[64] = "";
  GetWindowTextA(GetActiveWindow(), caption, sizeof caption);
  return caption;
}

class PasswordModules : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClockUseVirtual(1000000);
    setenv("GLIMMER_REGISTRY", folder_.Host("user.reg").c_str(), 1);
    setenv("GLIMMER_PLATFORM", "win9x", 1);
    password_ = LoadLibraryA("PASSWORD.CPL");
    mpr_ = LoadLibraryA("MPR.DLL");
    ASSERT_NE(password_, nullptr);
    ASSERT_NE(mpr_, nullptr);
    verify_ = reinterpret_cast<Verify>(reinterpret_cast<void*>(GetProcAddress(password_, "VerifyScreenSavePwd")));
    change_ = reinterpret_cast<Change>(reinterpret_cast<void*>(GetProcAddress(mpr_, "PwdChangePasswordA")));
    ASSERT_NE(verify_, nullptr);
    ASSERT_NE(change_, nullptr);
    timer_ = SetTimer(nullptr, 0, 10, RunStep);
  }
  void TearDown() override {
    KillTimer(nullptr, timer_);
    FreeLibrary(password_);
    FreeLibrary(mpr_);
    unsetenv("GLIMMER_PLATFORM");
    unsetenv("GLIMMER_REGISTRY");
  }

  static void Script(std::vector<std::function<void()>> s) {
    steps = std::move(s);
    nextStep = 0;
  }

  // Sets a password through the change dialog, when none is set yet.
  DWORD SetFirst(const char* password) {
    Script({[=] { Type(password); }, [] { Press(VK_TAB); }, [=] { Type(password); }, [] { Press(VK_RETURN); }});
    return change_("SCRSAVE", nullptr, 0, nullptr);
  }

  BOOL Answer(const char* typed) {
    Script({[=] {
              EXPECT_EQ(ActiveCaption(), "Windows Screen Saver");
              Type(typed);
            },
            [] { Press(VK_RETURN); }});
    return verify_(nullptr);
  }

  std::string Settings() const {
    std::ifstream in(folder_.Host("user.reg"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScratchFolder folder_;
  HMODULE password_ = nullptr, mpr_ = nullptr;
  Verify verify_ = nullptr;
  Change change_ = nullptr;
  UINT_PTR timer_ = 0;
};

TEST_F(PasswordModules, OnlyTheWindows9xFamilyHasThem) {
  setenv("GLIMMER_PLATFORM", "nt", 1);
  EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
  EXPECT_EQ(LoadLibraryA("MPR.DLL"), nullptr);
}

TEST_F(PasswordModules, WithoutAPasswordTheVerifierLetsThrough) {
  Script({[] { ADD_FAILURE() << "no dialog was expected"; }});
  EXPECT_TRUE(verify_(nullptr));
  EXPECT_EQ(change_("OTHER", nullptr, 0, nullptr), 1204u);  // only the screen saver's provider
}

TEST_F(PasswordModules, APasswordIsStoredOnlyAsAHashAndVerified) {
  ASSERT_EQ(SetFirst("secret"), 0u);
  std::string settings = Settings();
  EXPECT_NE(settings.find("[HKEY_CURRENT_USER\\Control Panel\\Desktop]"), std::string::npos);
  EXPECT_NE(settings.find("\"ScreenSave_Data\"=\"$argon2id$"), std::string::npos);
  EXPECT_EQ(settings.find("secret"), std::string::npos);

  EXPECT_TRUE(Answer("secret"));
  EXPECT_FALSE(Answer("wrong"));
  EXPECT_FALSE(Answer(""));
  // Escape cancels: not allowed.
  Script({[] { Type("secret"); }, [] { Press(VK_ESCAPE); }});
  EXPECT_FALSE(verify_(nullptr));
}

TEST_F(PasswordModules, AWrongOldPasswordOrAMismatchStoresNothing) {
  ASSERT_EQ(SetFirst("first"), 0u);
  std::string before = Settings();
  // A wrong old password: shown, and the dialog stays for another try.
  Script({[] { Type("wrong"); }, [] { Press(VK_TAB); }, [] { Type("next"); }, [] { Press(VK_TAB); },
          [] { Type("next"); }, [] { Press(VK_RETURN); },
          [] {
            EXPECT_EQ(ActiveCaption(), "Change Password");
            EXPECT_EQ(GetDlgItem(GetActiveWindow(), 101), nullptr);  // the message box, not the dialog
            Press(VK_RETURN);
          },
          [] {
            EXPECT_NE(GetDlgItem(GetActiveWindow(), 101), nullptr);  // back in the dialog
            Press(VK_ESCAPE);
          }});
  EXPECT_EQ(change_("SCRSAVE", nullptr, 0, nullptr), 1223u);
  EXPECT_EQ(Settings(), before);
  // The right old password, but the confirmation differs.
  Script({[] { Type("first"); }, [] { Press(VK_TAB); }, [] { Type("next"); }, [] { Press(VK_TAB); },
          [] { Type("nexx"); }, [] { Press(VK_RETURN); },
          [] {
            EXPECT_EQ(GetDlgItem(GetActiveWindow(), 101), nullptr);
            Press(VK_RETURN);
          },
          [] { Press(VK_ESCAPE); }});
  EXPECT_EQ(change_("SCRSAVE", nullptr, 0, nullptr), 1223u);
  EXPECT_EQ(Settings(), before);
  EXPECT_TRUE(Answer("first"));
  // Both right: changed.
  Script({[] { Type("first"); }, [] { Press(VK_TAB); }, [] { Type("next"); }, [] { Press(VK_TAB); },
          [] { Type("next"); }, [] { Press(VK_RETURN); }});
  EXPECT_EQ(change_("SCRSAVE", nullptr, 0, nullptr), 0u);
  EXPECT_TRUE(Answer("next"));
  EXPECT_FALSE(Answer("first"));
}

TEST_F(PasswordModules, WrongAnswersInARowAreSlowedFromTheFourth) {
  ASSERT_EQ(SetFirst("secret"), 0u);
  EXPECT_TRUE(Answer("secret"));  // the count of wrong answers starts here
  // Cancelling is no answer and is not counted.
  Script({[] { Press(VK_ESCAPE); }});
  EXPECT_FALSE(verify_(nullptr));
  std::vector<DWORD> took;
  for (int i = 0; i < 6; ++i) {
    DWORD start = GetTickCount();
    EXPECT_FALSE(Answer("bad"));
    took.push_back(GetTickCount() - start);
  }
  // Each round takes the dialog's own steps (two timer ticks, give or take
  // one as the timer's phase falls) and then the wait.
  const DWORD kSteps = 20, kTick = 10;
  const DWORD waits[] = {0, 0, 0, 250, 500, 1000};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(took[i] + kTick, waits[i] + kSteps);
    EXPECT_LE(took[i], waits[i] + kSteps + kTick);
  }
  // A right answer starts the count again.
  EXPECT_TRUE(Answer("secret"));
  DWORD start = GetTickCount();
  EXPECT_FALSE(Answer("bad"));
  EXPECT_LE(GetTickCount() - start, kSteps + kTick);
}

}  // namespace
