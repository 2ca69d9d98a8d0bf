// What the song devices were asked to do, for tests: the latest
// mciSendCommandA calls in order with their results, and whether songs are
// heard or only timed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/mci.h"

namespace platform {

struct MciCall {
  MCIDEVICEID device;
  UINT command;
  DWORD flags;
  std::string element;  // MCI_OPEN: the element name given, if any
  std::string type;     // MCI_OPEN: the device type name given, if any
  MCIERROR result;
  uint64_t at;  // the layer's clock when the command was sent
};

// The trace keeps this many calls, the latest; older ones are dropped.
constexpr size_t kMciTraceLength = 4096;

std::vector<MciCall> MciCalls();
void ClearMciCalls();

// True when songs play on an audio output (see mixer.h), false when the
// devices only time them.
bool MciSongsHeard();

}  // namespace platform
