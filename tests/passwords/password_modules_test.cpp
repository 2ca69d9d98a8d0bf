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

// What a stored "ScreenSave_Data" value means to the saver. Each case starts
// from the hash of "secret" as the change dialog wrote it and puts its own
// value in its place.
enum class Outcome { kNoPassword, kVerified, kDamaged };
struct StoredCase {
  const char* name;
  std::function<void(HKEY key, const std::string& hash)> store;
  Outcome outcome;
};

void StoreText(HKEY key, const std::string& text) {
  ASSERT_EQ(RegSetValueExA(key, "ScreenSave_Data", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
}

// The text of a control of the active dialog.
std::string DialogText(int id) {
  char text[256] = "";
  GetDlgItemTextA(GetActiveWindow(), id, text, sizeof text);
  return text;
}

TEST_F(PasswordModules, AStoredValueIsNoPasswordAHashOrDamaged) {
  const StoredCase cases[] = {
      {"absent", [](HKEY key, const std::string&) { RegDeleteValueA(key, "ScreenSave_Data"); },
       Outcome::kNoPassword},
      {"empty string", [](HKEY key, const std::string&) { StoreText(key, ""); }, Outcome::kDamaged},
      {"valid hash", [](HKEY, const std::string&) {}, Outcome::kVerified},
      {"truncated hash", [](HKEY key, const std::string& hash) { StoreText(key, hash.substr(0, hash.size() - 4)); },
       Outcome::kDamaged},
      // Another program's hash of "secret", of a kind libsodium checks too.
      {"foreign hash",
       [](HKEY key, const std::string&) {
         StoreText(key, "$argon2i$v=19$m=8,t=3,p=1$aBnW3WpfVV8cJivugsmWMA$KMO2DkitJAdOGnoDTSvnIhJ5Nl3Asw+JNgg2lB3oVvk");
       },
       Outcome::kDamaged},
      {"too long", [](HKEY key, const std::string& hash) { StoreText(key, hash + std::string(100, 'A')); },
       Outcome::kDamaged},
      {"hex:",
       [](HKEY key, const std::string& hash) {
         RegSetValueExA(key, "ScreenSave_Data", 0, REG_BINARY, reinterpret_cast<const BYTE*>(hash.data()),
                        static_cast<DWORD>(hash.size()));
       },
       Outcome::kDamaged},
      {"dword:",
       [](HKEY key, const std::string&) {
         const BYTE one[4] = {1, 0, 0, 0};
         RegSetValueExA(key, "ScreenSave_Data", 0, REG_DWORD, one, sizeof one);
       },
       Outcome::kDamaged},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegDeleteValueA(key, "ScreenSave_Data");
    ASSERT_EQ(SetFirst("secret"), 0u);
    char hash[256] = "";
    DWORD size = sizeof hash;
    ASSERT_EQ(RegQueryValueExA(key, "ScreenSave_Data", nullptr, nullptr, reinterpret_cast<BYTE*>(hash), &size),
              ERROR_SUCCESS);
    c.store(key, hash);
    RegCloseKey(key);

    switch (c.outcome) {
      case Outcome::kNoPassword:
        Script({[] { ADD_FAILURE() << "no dialog was expected"; }});
        EXPECT_TRUE(verify_(nullptr));
        break;
      case Outcome::kVerified:
        EXPECT_TRUE(Answer("secret"));
        EXPECT_FALSE(Answer("wrong"));
        break;
      case Outcome::kDamaged: {
        std::string told;
        Script({[&] {
                  told = DialogText(111);
                  Type("secret");
                },
                [] { Press(VK_RETURN); }});
        EXPECT_FALSE(verify_(nullptr));
        EXPECT_NE(told.find("damaged"), std::string::npos) << told;
        EXPECT_NE(told.find("/a"), std::string::npos) << told;
        EXPECT_FALSE(Answer(""));
        // The change dialog asks for no old password and takes a new one.
        Script({[] { EXPECT_FALSE(IsWindowVisible(GetDlgItem(GetActiveWindow(), 100))); },
                [] { Type("fresh"); }, [] { Press(VK_TAB); }, [] { Type("fresh"); }, [] { Press(VK_RETURN); },
                // Only reached when the change was refused: out of the
                // complaint and the dialog.
                [] { Press(VK_RETURN); }, [] { Press(VK_ESCAPE); }});
        EXPECT_EQ(change_("SCRSAVE", nullptr, 0, nullptr), 0u);
        EXPECT_TRUE(Answer("fresh"));
        break;
      }
    }
  }
}

}  // namespace
