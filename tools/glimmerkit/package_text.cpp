/*
 * Stores UTF-8 text as Windows-1252 when every character has a 1252 byte and the result cannot be
 * misread as UTF-8; otherwise it keeps the given bytes.
 */
#include "tools/glimmerkit/package_text.h"

#include "platform/text_codec.h"

std::string PackageTextBytes(const std::string& given) {
  if (!platform::IsUtf8Text(given.data(), given.size())) return given;  // ASCII, or bytes as meant
  std::string ansi;
  for (char32_t c : platform::DecodeText(given)) {
    unsigned char byte;
    if (!platform::UnicodeToWindows1252(c, &byte)) return given;
    ansi.push_back(static_cast<char>(byte));
  }
  return platform::IsUtf8Text(ansi.data(), ansi.size()) ? given : ansi;
}
