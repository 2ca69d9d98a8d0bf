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

// How many times the devices have handed a file to the decoder. Each costs
// the calling thread real time (a MIDI song has the synthesizer load its
// whole sound font), where a file refused by the first look costs none.
uint64_t MciDecoderLoads();

// Under the virtual clock, every later hand-over to the decoder moves the
// clock on by `ms`, standing for the time a load takes on the window thread
// (0, the start value: none). Tests show with it what slow loads do to a
// saver whose clock otherwise stands still while it works.
void ChargeMciDecoderLoads(uint64_t ms);

}  // namespace platform
