// The process's resident memory, for tests that check nothing piles up.
#pragma once

#include <cstdio>

namespace test_support {

// Under AddressSanitizer the heap is the sanitizer's, and freed blocks wait
// in its quarantine: resident memory and the C library's heap figures then
// measure that, not the program. Its leak check at exit looks at the heap
// its own way; counts of live objects hold the same.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif

// Kilobytes resident now, from /proc/self/status; -1 when it cannot be read.
inline long ResidentKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kilobytes = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
  if (status != nullptr) std::fclose(status);
  return kilobytes;
}

}  // namespace test_support
