/*
 * Checks a song file before any decoder sees it. OpenSongFile opens the path as a regular file
 * within kMaxSongFileBytes, checks with fstat that it is not empty, and reads its first
 * kSongHeadBytes. SongContentOf names the kind those bytes mark, and DevicePlays decides whether
 * the device takes it. A refused file is closed before the error returns.
 */
#include "song_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_limits.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

// True only when the head holds all of `mark` at `at`; "WAVE" at 8 needs size of at least 12,
// which is kSongHeadBytes.
bool Starts(const uint8_t* head, size_t size, size_t at, const char* mark) {
  size_t length = std::strlen(mark);
  return size >= at + length && std::memcmp(head + at, mark, length) == 0;
}

// An MPEG audio frame header: eleven sync bits, then a version, layer,
// bitrate and sample rate that are not the reserved values (a tagless MP3
// starts with one).
bool MpegFrame(const uint8_t* head, size_t size) {
  if (size < 4 || head[0] != 0xFF || (head[1] & 0xE0) != 0xE0) return false;
  // For example, 0xFF 0xFB 0x90 gives version 3, layer 1, bitrate 9 and rate 0, so it counts as a
  // frame.
  int version = (head[1] >> 3) & 3;
  int layer = (head[1] >> 1) & 3;
  int bitrate = head[2] >> 4;
  int rate = (head[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

}  // namespace

SongContent SongContentOf(const uint8_t* head, size_t size) {
  if (Starts(head, size, 0, "RIFF") && Starts(head, size, 8, "WAVE")) return SongContent::kWave;
  if (Starts(head, size, 0, "RIFF") && Starts(head, size, 8, "RMID")) return SongContent::kMidi;
  if (Starts(head, size, 0, "MThd")) return SongContent::kMidi;
  if (Starts(head, size, 0, "FORM") && (Starts(head, size, 8, "AIFF") || Starts(head, size, 8, "AIFC"))) {
    return SongContent::kAiff;
  }
  if (Starts(head, size, 0, "OggS")) return SongContent::kOgg;
  if (Starts(head, size, 0, "fLaC")) return SongContent::kFlac;
  if (Starts(head, size, 0, "ID3")) return SongContent::kId3;
  if (MpegFrame(head, size)) return SongContent::kMpeg;
  return SongContent::kUnknown;
}

bool DevicePlays(SongDeviceType type, SongContent content) {
  switch (type) {
    case SongDeviceType::kWaveAudio:
      return content == SongContent::kWave;
    case SongDeviceType::kSequencer:
      return content == SongContent::kMidi;
    case SongDeviceType::kMpegVideo:
      // Any kind that was recognised passes, an ID3 tag included.
      return content != SongContent::kUnknown;
    case SongDeviceType::kNone:
      break;
  }
  return false;
}

MCIERROR OpenSongFile(const std::string& hostPath, SongDeviceType type, int* fd, uint64_t* bytes,
                      SongContent* content) {
  // Regular files within the limit only: a FIFO would block, a device or a
  // sparse gigabyte would be read without end.
  int opened = OpenRegularFile(hostPath, O_RDONLY, kMaxSongFileBytes);
  // Any other failure reports an invalid file.
  if (opened < 0) return errno == ENOENT || errno == ENOTDIR ? MCIERR_FILE_NOT_FOUND : MCIERR_INVALID_FILE;
  struct stat info;
  uint8_t head[kSongHeadBytes];
  ssize_t got = -1;
  // A failed fstat or an empty file leaves `got` at -1, so the kind is unknown and every device
  // refuses it.
  bool fits = fstat(opened, &info) == 0 && info.st_size > 0;
  // pread leaves the descriptor's offset at 0 for the decoder.
  if (fits) got = pread(opened, head, sizeof head, 0);
  SongContent kind = got > 0 ? SongContentOf(head, static_cast<size_t>(got)) : SongContent::kUnknown;
  if (!DevicePlays(type, kind)) {
    close(opened);
    return MCIERR_INVALID_FILE;
  }
  *fd = opened;
  *bytes = static_cast<uint64_t>(info.st_size);
  *content = kind;
  return 0;
}

}  // namespace platform
