// glimmerkit's package inspector (info, extract, snapshot's check) on any
// bytes: it must only read inside them and always come back.
#include <stddef.h>
#include <stdint.h>

#include "tools/glimmerkit/package_inspector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackageReport report = InspectPackage(data, size);
  // Every picture the report gives a length for lies inside the bytes.
  for (const PictureReport& picture : report.pictures)
    if (picture.length != 0 && (picture.offset >= size || picture.length > size - picture.offset)) __builtin_trap();
  return 0;
}
