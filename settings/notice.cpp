// The notice painted across the top of the settings dialog, kept in the
// program only in its stored (scrambled) form: the compiler scrambles the
// text, and the plain text is not among the program's data.
#include <algorithm>
#include <array>
#include <cstring>

#include "settings/settings_dialogs.h"

namespace {

constexpr unsigned char SwapCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  return c;
}

constexpr char kNoticeText[] = "Made with Glimmerkit. Copyright (c) 2026 Vantrel.";

// Reversed, each letter's case swapped, 31 taken from every byte: the
// inverse of UnscrambleNotice.
constexpr std::array<unsigned char, kNoticeSize> Scramble() {
  std::array<unsigned char, kNoticeSize> stored{};
  constexpr size_t length = sizeof kNoticeText - 1;
  for (size_t i = 0; i < length; ++i) {
    stored[i] = static_cast<unsigned char>(SwapCase(static_cast<unsigned char>(kNoticeText[length - 1 - i])) - 31);
  }
  return stored;
}

// A stored 0 or 225 would end the text once unscrambled.
constexpr bool EveryByteKept(const std::array<unsigned char, kNoticeSize>& stored) {
  for (size_t i = 0; i < sizeof kNoticeText - 1; ++i) {
    if (stored[i] == 0 || stored[i] == 225) return false;
  }
  return true;
}
static_assert(sizeof kNoticeText - 1 <= kNoticeSize, "the notice is at most 58 characters");
static_assert(EveryByteKept(Scramble()), "no stored byte of the notice may be 0 or 225");

}  // namespace

extern const std::array<unsigned char, kNoticeSize> scrambledNotice = Scramble();

// Unscrambles from the start, measuring the text again before each byte, so
// that a byte that became 0 would end it; then reverses the whole text.
void UnscrambleNotice(char* text) {
  for (size_t i = 0; i < std::strlen(text); ++i) {
    text[i] = static_cast<char>(SwapCase(static_cast<unsigned char>(static_cast<unsigned char>(text[i]) + 31)));
  }
  std::reverse(text, text + std::strlen(text));
}
