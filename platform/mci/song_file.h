// The look a song device takes at a file before the decoder gets it. A
// decoder handed an empty file, a FIFO, a device or a sparse file of a
// gigabyte spends a tenth of a second (the MIDI synthesizer loads its whole
// sound font for every attempt) or gigabytes of memory before it gives up,
// on the thread that draws the saver and reads its input. This look costs an
// open, an fstat and one read of the first bytes: the file is opened without
// blocking, and kept only when it is a regular, non-empty file within
// kMaxSongFileBytes whose first bytes are the mark of a kind the device
// plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device_types.h"
#include "win32/mci.h"

namespace platform {

// What a song file's first bytes are the mark of.
enum class SongContent {
  kUnknown,
  kWave,  // "RIFF" size "WAVE"
  kAiff,  // "FORM" size "AIFF" or "AIFC"
  kMidi,  // "MThd", or "RIFF" size "RMID"
  kMpeg,  // an MPEG audio frame header (a tagless MP3)
  kId3,   // an ID3 tag (before MP3 or FLAC)
  kOgg,   // "OggS" (Vorbis or Opus)
  kFlac,  // "fLaC"
};

// How many first bytes SongContentOf needs.
constexpr size_t kSongHeadBytes = 12;

// The kind marked by the first `size` bytes of a file.
SongContent SongContentOf(const uint8_t* head, size_t size);

// Whether a device of `type` plays songs of `content`: the wave device WAVE
// only, the sequencer MIDI only, the MPEG player every kind above.
bool DevicePlays(SongDeviceType type, SongContent content);

// Opens the song at `hostPath` for a device of `type`. 0 with the open
// descriptor (close-on-exec, blocking again, at offset 0) in `*fd`, its size
// in `*bytes` and its kind in `*content`; else MCIERR_FILE_NOT_FOUND when
// nothing is there, or MCIERR_INVALID_FILE, with nothing left open.
MCIERROR OpenSongFile(const std::string& hostPath, SongDeviceType type, int* fd, uint64_t* bytes,
                      SongContent* content);

}  // namespace platform
