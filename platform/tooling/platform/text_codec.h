// The layer's one reading of text bytes. The A-functions take bytes, and a
// package written for the original engine holds Windows-1252; text that is
// valid UTF-8 and has at least one multi-byte sequence is taken as UTF-8
// instead (1252 text practically never is: "É" followed by a lone accented
// letter is not a UTF-8 sequence). Everything that shows text (DrawTextA,
// window titles, the tools' printing) decodes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF) holding at least one non-ASCII character.
bool IsUtf8Text(const char* bytes, size_t length);

// The code points of `bytes`: UTF-8 when IsUtf8Text, else one Windows-1252
// character a byte.
std::u32string DecodeText(const char* bytes, size_t length);
inline std::u32string DecodeText(const std::string& bytes) { return DecodeText(bytes.data(), bytes.size()); }

// The Unicode character of a Windows-1252 byte; its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value.
uint32_t Windows1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a character, when it has one.
bool UnicodeToWindows1252(uint32_t character, unsigned char* byte);

// Appends the UTF-8 form of a code point (U+FFFD for one that has none).
void AppendUtf8(uint32_t character, std::string* out);

// The bytes as UTF-8 text, decoded as DecodeText does.
std::string TextToUtf8(const std::string& bytes);

}  // namespace platform
