// The process's resident memory, for tests that check nothing piles up.
#pragma once

#include <cstdio>

namespace test_support {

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
