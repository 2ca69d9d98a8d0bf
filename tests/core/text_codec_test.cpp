// How the layer reads text bytes: UTF-8 when they are valid UTF-8 holding a
// non-ASCII character, else Windows-1252, a byte a character.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"

namespace {

// One row of the decode table. It holds a trace name, the input bytes, the expected IsUtf8Text
// answer and the expected decoded code points.
struct DecodeCase {
  const char* name;
  std::string bytes;
  bool utf8;
  std::u32string characters;
};

TEST(TextCodec, DecodesUtf8WhenValidElseWindows1252) {
  // ASCII-only input reports utf8 false but decodes the same either way. One bad sequence sends
  // the whole string to 1252. In "valid UTF-8 with one stray byte", C3 A9 alone would be é, but
  // the trailing E9 is invalid, so all three bytes decode singly as U+00C3, U+00A9 and U+00E9.
  const DecodeCase cases[] = {
      {"empty", "", false, U""},
      {"ASCII", "Glimmer 26", false, U"Glimmer 26"},
      {"French in UTF-8", "\xC3\x89t\xC3\xA9 \xC3\xA0 la mer", true, U"\u00C9t\u00E9 \u00E0 la mer"},
      {"Russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true, U"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {"Japanese", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7", true, U"\u590F\u306E\u6D77"},
      {"four bytes", "\xF0\x9F\x8C\x8A", true, U"\U0001F30A"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", true, U"\U0010FFFF"},
      {"French in 1252", "\xC9t\xE9 \xE0 la mer", false, U"\u00C9t\u00E9 \u00E0 la mer"},
      {"1252's own 0x80-0x9F", "\x80\x85\x8A\x91\x92\x99\x9C\x9F", false,
       U"\u20AC\u2026\u0160\u2018\u2019\u2122\u0153\u0178"},
      {"1252's unassigned bytes", "\x81\x8D\x8F\x90\x9D", false, U"\u0081\u008D\u008F\u0090\u009D"},
      {"a lone continuation byte", "a\x80z", false, U"a\u20ACz"},
      {"a sequence cut short", "\xC3", false, U"\u00C3"},
      {"a sequence cut short before ASCII", "\xE5\xA4z", false, U"\u00E5\u00A4z"},
      {"an overlong '/'", "\xC0\xAF", false, U"\u00C0\u00AF"},
      {"an overlong three-byte NUL", "\xE0\x80\x80", false, U"\u00E0\u20AC\u20AC"},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", false, U"\u00F0\u008F\u00BF\u00BF"},
      {"a surrogate", "\xED\xA0\x80", false, U"\u00ED\u00A0\u20AC"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, U"\u00F4\u0090\u20AC\u20AC"},
      {"valid UTF-8 with one stray byte", "\xC3\xA9\xE9", false, U"\u00C3\u00A9\u00E9"},
      {"UTF-8 C1 control", "\xC2\x9B", true, U"\u009B"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::IsUtf8Text(c.bytes.data(), c.bytes.size()), c.utf8);
    // The decoder must follow IsUtf8Text. For example, 0x80 becomes U+20AC under 1252 even inside
    // otherwise plausible UTF-8.
    EXPECT_EQ(platform::DecodeText(c.bytes), c.characters);
  }
}

TEST(TextCodec, Windows1252RoundTripsEveryByteAndRefusesOthers) {
  for (int byte = 0; byte < 256; ++byte) {
    unsigned char back = 0;
    // Each byte goes to a code point and back. The five unassigned bytes must round-trip too,
    // through the C1 code points they decode to.
    ASSERT_TRUE(platform::UnicodeToWindows1252(platform::Windows1252ToUnicode(static_cast<unsigned char>(byte)), &back));
    EXPECT_EQ(back, byte);
  }
  unsigned char unused = 0;
  // U+0080 and U+009B are refused because 1252 gives bytes 0x80 and 0x9B other characters. The
  // rest lie outside 1252.
  for (uint32_t other : {0x0100u, 0x041Fu, 0x590Fu, 0x1F30Au, 0x0080u, 0x009Bu})
    EXPECT_FALSE(platform::UnicodeToWindows1252(other, &unused)) << std::hex << other;
}

TEST(TextCodec, Utf8OfTextBytes) {
  const struct {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"UTF-8 stays", "\xD0\x9F \xE5\xA4\x8F", "\xD0\x9F \xE5\xA4\x8F"},
      {"1252 becomes UTF-8", "\xC9t\xE9 \x80", "\xC3\x89t\xC3\xA9 \xE2\x82\xAC"},
      {"ASCII stays", "plain", "plain"},
      {"empty", "", ""},
  };
  // Text already valid as UTF-8 is returned as is. Text read as 1252 is re-encoded: 0xC9 becomes
  // C3 89, and 0x80, the euro U+20AC, becomes E2 82 AC.
  for (const auto& c : cases) EXPECT_EQ(platform::TextToUtf8(c.bytes), c.utf8) << c.name;
}

}  // namespace
