/*
 * Decodes the text to code points and writes each back as UTF-8, escaping only those that could
 * act on the terminal or break quoting.
 */
#include "tools/glimmerkit/shown_text.h"

#include <cstdio>

#include "platform/text_codec.h"

std::string Shown(const std::string& text) {
  std::string out;
  for (char32_t c : platform::DecodeText(text)) {
    // For example, ESC (0x1B) comes out as \x1B and U+0085 as \x85, so no escape sequence reaches
    // the terminal.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      platform::AppendUtf8(c, &out);
    }
  }
  return out;
}
