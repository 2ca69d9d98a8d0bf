// The settings file's reader and writer: any text is read without fault, and
// what the writer makes of it reads back to the same contents and is written
// the same again (so a rewrite never changes or loses anything it kept).
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/advapi/registry_text.h"

namespace {

bool SameContents(const platform::RegistryText& a, const platform::RegistryText& b) {
  if (a.keys.size() != b.keys.size() || a.keptBeforeKeys != b.keptBeforeKeys) return false;
  for (size_t i = 0; i < a.keys.size(); ++i) {
    const platform::RegistryKey& x = a.keys[i];
    const platform::RegistryKey& y = b.keys[i];
    if (x.path != y.path || x.kept != y.kept || x.values.size() != y.values.size()) return false;
    for (size_t j = 0; j < x.values.size(); ++j)
      if (x.values[j].name != y.values[j].name || x.values[j].type != y.values[j].type ||
          x.values[j].data != y.values[j].data)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  platform::RegistryText first;
  if (!platform::ParseRegistryText(text, &first)) return 0;
  std::string written = platform::FormatRegistryText(first);
  platform::RegistryText second;
  if (!platform::ParseRegistryText(written, &second)) __builtin_trap();
  if (!SameContents(first, second)) __builtin_trap();
  if (platform::FormatRegistryText(second) != written) __builtin_trap();
  return 0;
}
