// The largest file the layer and the tool take for each use. A file beyond
// its limit is refused with a message before anything of it is read, so a
// huge or sparse file (or one that never ends) costs neither memory nor time.
#pragma once

#include <cstdint>

namespace platform {

// The settings file: this program writes a few hundred bytes to it.
constexpr uint64_t kMaxSettingsFileBytes = 8ull * 1024 * 1024;
// A content package: a header and six pictures of at most 64 megapixels,
// whose JPEG data stays well below this even at the highest quality.
constexpr uint64_t kMaxPackageFileBytes = 1024ull * 1024 * 1024;
// A song: twelve minutes of CD-quality WAV, hours of MIDI, MP3, OGG or FLAC.
// SDL_mixer holds a whole song in memory (a 1 GiB file took 2.1 GB).
constexpr uint64_t kMaxSongFileBytes = 128ull * 1024 * 1024;
// A photograph pack reads: a picture of at most 64 megapixels stored without
// compression in four 16-bit channels (512 MiB), and room for its metadata.
constexpr uint64_t kMaxPhotoFileBytes = 640ull * 1024 * 1024;

}  // namespace platform
