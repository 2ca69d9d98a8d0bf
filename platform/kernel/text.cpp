// Text helpers of the single-byte code page.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "win32/kernel.h"

// One byte is one character in this code page, so the next one is a byte on; at the terminator the
// pointer stays put.
LPSTR WINAPI CharNextA(LPCSTR text) {
  if (text == nullptr) return nullptr;
  return const_cast<LPSTR>(*text == '\0' ? text : text + 1);
}

LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, int size) {
  if (to == nullptr || from == nullptr || size <= 0) return nullptr;
  // At most size-1 bytes are copied, so the terminator always fits: size 4 with "beach" gives
  // "bea".
  size_t length = strnlen(from, static_cast<size_t>(size - 1));
  std::memcpy(to, from, length);
  to[length] = '\0';
  return to;
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  int order = strcasecmp(a ? a : "", b ? b : "");
  // A null string compares as empty, and strcasecmp's result is narrowed to -1, 0 or 1.
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  if (buffer == nullptr || format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  int wanted = std::vsnprintf(buffer, 1024, format, args);
  va_end(args);
  if (wanted < 0) {
    buffer[0] = '\0';
    return 0;
  }
  // vsnprintf returns the full length it wanted, so the count is capped at the 1023 characters
  // that fit in the 1024 bytes written.
  return wanted > 1023 ? 1023 : wanted;
}
