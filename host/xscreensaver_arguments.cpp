#include "host/xscreensaver_arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The word at `p` up to the next blank, and where the text behind it starts.
bool TakeWord(LPCSTR* p, char* word, size_t size) {
  while (**p == ' ' || **p == '\t') ++*p;
  size_t length = strcspn(*p, " \t");
  if (length == 0 || length >= size) return false;
  memcpy(word, *p, length);
  word[length] = '\0';
  *p += length;
  return true;
}

bool IsOption(const char* word, const char* name) {
  if (word[0] != '-') return false;
  return strcmp(word + (word[1] == '-' ? 2 : 1), name) == 0;
}

// A window id: hexadecimal with "0x" or decimal, nonzero, at most 32 bits.
bool ParseWindowId(const char* id, unsigned long long* value) {
  errno = 0;
  char* end = nullptr;
  bool hex = id[0] == '0' && (id[1] == 'x' || id[1] == 'X');
  // strtoull takes signs and blanks; an id is digits only.
  const char* first = hex ? id + 2 : id;
  unsigned char lead = static_cast<unsigned char>(*first);
  bool digits = hex ? isxdigit(lead) != 0 : isdigit(lead) != 0;
  *value = strtoull(first, &end, hex ? 16 : 10);
  return digits && errno == 0 && *end == '\0' && *value != 0 && *value <= 0xFFFFFFFFull;
}

}  // namespace

bool TranslateXscreensaverArguments(LPCSTR arguments, char* mode, size_t size) {
  LPCSTR p = arguments;
  char word[32];
  if (!TakeWord(&p, word, sizeof word)) return false;
  if (IsOption(word, "root")) {
    // The layer shows the saver's screen in the daemon's window; without
    // one, the root window is the screen, as for any xscreensaver program.
    const char* window = getenv("XSCREENSAVER_WINDOW");
    setenv("GLIMMER_SCREEN_WINDOW", window != nullptr && *window != '\0' ? window : "root", 1);
    snprintf(mode, size, "S");
    return true;
  }
  if (IsOption(word, "window-id")) {
    char id[32];
    unsigned long long value = 0;
    if (!TakeWord(&p, id, sizeof id) || !ParseWindowId(id, &value)) return false;
    snprintf(mode, size, "P %llu", value);
    return true;
  }
  return false;
}

bool DaemonWindowExists() {
  const char* named = getenv("XSCREENSAVER_WINDOW");
  if (named == nullptr || *named == '\0') return true;
  unsigned long long id = 0;
  if (ParseWindowId(named, &id) && IsWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(id)))) return true;
  fprintf(stderr, "glimmer-saver: XSCREENSAVER_WINDOW=%s names no window to draw in\n", named);
  return false;
}
