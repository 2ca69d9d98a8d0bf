/*
 * Converts text between UTF-8, Windows-1252 and Unicode code points. DecodeText guesses the
 * encoding: bytes that are well-formed UTF-8 and hold at least one non-ASCII character are read as
 * UTF-8, and anything else is read byte by byte as Windows-1252. Encoding back to UTF-8 goes
 * through AppendUtf8, which replaces code points that UTF-8 cannot carry.
 */
#include "platform/text_codec.h"

namespace platform {
namespace {

// 0x80-0x9F of Windows-1252; the rest of its upper half is Latin-1.
const uint16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reads the UTF-8 sequence at bytes[*at]: its code point, or false when it
// is malformed (bad lead or continuation byte, cut short, overlong,
// surrogate, past U+10FFFF).
bool NextUtf8(const unsigned char* bytes, size_t length, size_t* at, uint32_t* character) {
  unsigned char lead = bytes[*at];
  int extra;
  uint32_t value, least;
  if (lead < 0x80) {
    *character = lead;
    ++*at;
    return true;
  }
  // Leads 0xC0 and 0xC1 are refused outright, since they could only start overlong two-byte forms.
  // Longer overlong forms are caught by least below, and 0xF4 sequences above U+10FFFF by the
  // upper bound.
  if (lead >= 0xC2 && lead <= 0xDF) extra = 1, value = lead & 0x1F, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, value = lead & 0x0F, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, value = lead & 0x07, least = 0x10000;
  else return false;
  // At least extra+1 bytes must remain from *at; written as a subtraction, the test cannot
  // overflow.
  if (length - *at <= static_cast<size_t>(extra)) return false;
  for (int i = 1; i <= extra; ++i) {
    unsigned char next = bytes[*at + i];
    if ((next & 0xC0) != 0x80) return false;
    // Example: E2 82 AC starts at 0x02, becomes 0x82 after the second byte, then 0x20AC after the
    // third.
    value = value << 6 | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *character = value;
  *at += extra + 1;
  return true;
}

}  // namespace

bool IsUtf8Text(const char* bytes, size_t length) {
  auto data = reinterpret_cast<const unsigned char*>(bytes);
  bool wide = false;
  for (size_t at = 0; at < length;) {
    uint32_t character;
    if (!NextUtf8(data, length, &at, &character)) return false;
    wide = wide || character >= 0x80;
  }
  // Pure ASCII or empty input gives false. The Windows-1252 path reads ASCII bytes the same way,
  // so nothing is lost.
  return wide;
}

std::u32string DecodeText(const char* bytes, size_t length) {
  std::u32string out;
  auto data = reinterpret_cast<const unsigned char*>(bytes);
  if (IsUtf8Text(bytes, length)) {
    for (size_t at = 0; at < length;) {
      uint32_t character = 0;
      // The result goes unchecked because IsUtf8Text has already validated every sequence.
      NextUtf8(data, length, &at, &character);
      out.push_back(character);
    }
  } else {
    for (size_t i = 0; i < length; ++i) out.push_back(Windows1252ToUnicode(data[i]));
  }
  return out;
}

uint32_t Windows1252ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : byte;
}

bool UnicodeToWindows1252(uint32_t character, unsigned char* byte) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    *byte = static_cast<unsigned char>(character);
    return true;
  }
  // Code points outside ASCII and 0xA0-0xFF are looked up in the table, and the byte is 0x80 plus
  // the index found. A code point in 0x80-0x9F converts only if the table lists it.
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] == character) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

void AppendUtf8(uint32_t c, std::string* out) {
  // Values past U+10FFFF and surrogates become U+FFFD. Example: 0xE9 is below 0x800, so it becomes
  // 0xC0|3 = C3 followed by 0x80|0x29 = A9.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string TextToUtf8(const std::string& bytes) {
  std::string out;
  for (char32_t c : DecodeText(bytes)) AppendUtf8(c, &out);
  return out;
}

}  // namespace platform
