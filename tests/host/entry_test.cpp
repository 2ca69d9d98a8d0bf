// The command-line cut and the window-handle numbers of the entry.
#include <gtest/gtest.h>

#include <string>

#include "host/saver_host.h"

namespace {

struct CutCase {
  const char* line;
  const char* arguments;
};

// SkipProgramName returns a pointer into the line, past the program name and the blanks after it.
// A quoted name ends at its closing quote even with no blank after it, and an unclosed quote takes
// the whole line. Control bytes such as \x01 and \x1F count as blanks.
TEST(SaverEntry, CutsTheProgramNameOffTheCommandLine) {
  const CutCase cases[] = {
      {"\"C:\\Program Files\\My Savers\\Beach.scr\" /s", "/s"},
      {"\"C:\\Savers\\Beach.scr\"/s", "/s"},
      {"\"C:\\never closed /s", ""},
      {"Beach.scr\t\t /s", "/s"},
      {"Beach.scr \t\r\n/p 1234", "/p 1234"},
      {"Beach.scr", ""},
      {"Beach.scr   ", ""},
      {"", ""},
      {"\"\" /c", "/c"},
      {"   /s", "/s"},  // no name at all: only the blanks go
      {"Beach.scr /s \"keeps\" the rest", "/s \"keeps\" the rest"},
      {"Beach\xE9.scr /s", "/s"},  // a byte above 127 belongs to the name
      {"Beach.scr \x01\x1F/a", "/a"},
  };
  for (const CutCase& c : cases) {
    std::string line = c.line;
    // The call is given the copy's writable buffer, and the returned pointer is compared as a C
    // string.
    EXPECT_STREQ(SkipProgramName(line.data()), c.arguments) << "line [" << c.line << "]";
  }
}

struct HandleCase {
  const char* text;
  UINT value;
};

// Only leading decimal digits are read, so a leading blank, sign, colon or 0x prefix gives 0.
// Reading stops at the first non-digit, and the value wraps modulo 2^32, so 4294967297 gives 1.
TEST(SaverEntry, ReadsAWindowHandleAsUnsignedDecimal) {
  const HandleCase cases[] = {
      {"", 0},
      {"1234", 1234},
      {"1234abc", 1234},
      {"12 34", 12},
      {":1234", 0},
      {" 1234", 0},
      {"-5", 0},
      {"+5", 0},
      {"0x10", 0},
      {"007", 7},
      {"4294967295", 4294967295u},
      {"4294967296", 0},      // 2^32 wraps to 0
      {"4294967297", 1},
      {"12345678901", 3755744309u},  // 12345678901 mod 2^32
      {"99999999999999999999", 1661992959u},  // 10^20 - 1 mod 2^32
  };
  for (const HandleCase& c : cases) EXPECT_EQ(ParseWindowHandle(c.text), c.value) << "text [" << c.text << "]";
}

}  // namespace
