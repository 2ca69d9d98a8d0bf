// The saver's command line: cutting the program's name off any text, and
// reading a window handle from what follows a mode letter.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <vector>

#include "host/saver_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  LPSTR arguments = SkipProgramName(line.data());
  if (arguments < line.data() || arguments > line.data() + std::strlen(line.data())) __builtin_trap();
  ParseWindowHandle(arguments);
  // Past a mode letter and its separator, as the modes read their handles.
  for (size_t skip = 1; skip <= 2 && skip <= std::strlen(arguments); ++skip) ParseWindowHandle(arguments + skip);
  return 0;
}
