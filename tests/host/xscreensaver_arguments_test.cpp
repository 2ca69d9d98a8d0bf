// xscreensaver's arguments turned into the platform's run modes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/xscreensaver_arguments.h"

namespace {

struct ArgumentCase {
  const char* arguments;
  const char* mode;  // null: not xscreensaver's, left to the platform's rules
};

TEST(XscreensaverArguments, BecomeThePlatformsModes) {
  const ArgumentCase cases[] = {
      {"--window-id 0x2a00007", "P 44040199"},
      {"-window-id 0X2A00007", "P 44040199"},
      {"--window-id 44040199", "P 44040199"},
      {"  --window-id\t12", "P 12"},
      {"--window-id 0xFFFFFFFF", "P 4294967295"},
      {"--window-id 0x100000000", nullptr},  // beyond a window id
      {"--window-id 0", nullptr},
      {"--window-id 0x", nullptr},
      {"--window-id -5", nullptr},
      {"--window-id +5", nullptr},
      {"--window-id 12abc", nullptr},
      {"--window-id", nullptr},
      {"--root", "S"},
      {"-root", "S"},
      {"---root", nullptr},
      {"root", nullptr},
      {"/s", nullptr},
      {"/p 1234", nullptr},
      {"", nullptr},
  };
  for (const ArgumentCase& c : cases) {
    char mode[32] = "unchanged";
    bool taken = TranslateXscreensaverArguments(c.arguments, mode, sizeof mode);
    EXPECT_EQ(taken, c.mode != nullptr) << "[" << c.arguments << "]";
    if (c.mode != nullptr) {
      EXPECT_STREQ(mode, c.mode) << "[" << c.arguments << "]";
    }
  }
}

// --root names the window the layer takes as the screen: the daemon's, else
// the root window.
TEST(XscreensaverArguments, RootDrawsIntoTheDaemonsWindow) {
  char mode[32];
  setenv("XSCREENSAVER_WINDOW", "0x3c00001", 1);
  ASSERT_TRUE(TranslateXscreensaverArguments("--root", mode, sizeof mode));
  EXPECT_STREQ(getenv("GLIMMER_SCREEN_WINDOW"), "0x3c00001");
  unsetenv("XSCREENSAVER_WINDOW");
  ASSERT_TRUE(TranslateXscreensaverArguments("-root", mode, sizeof mode));
  EXPECT_STREQ(getenv("GLIMMER_SCREEN_WINDOW"), "root");
  unsetenv("GLIMMER_SCREEN_WINDOW");
}

}  // namespace
