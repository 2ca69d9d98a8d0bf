/*
 * Walks a JPEG's marker segments to find the EXIF orientation tag or Adobe's APP14 block.
 * WalkMarkers stops at the start of scan and hands each segment's body to a visitor.
 * FindExifOrientation reads the first Exif APP1 block's TIFF header and first directory through
 * TiffReader, which bounds each read by the block, and records where the tag's value sits.
 * SetExifOrientation writes at that recorded offset, so it needs the same buffer
 * FindExifOrientation read.
 */
#include "tools/glimmerkit/exif_orientation.h"

#include <cstring>
#include <functional>

namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp14 = 0xEE;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kExifHeader = 6;  // "Exif\0\0" before the TIFF structure

// Calls `visit(marker, body, length)` for each marker segment from the start
// of the stream up to the start of the picture data; stops early when
// `visit` returns true.
void WalkMarkers(const uint8_t* data, size_t size,
                 const std::function<bool(uint8_t, const uint8_t*, size_t)>& visit) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return;
    uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == kStartOfScan || marker == 0xD9) return;
    // The length counts its own two bytes but not the marker's: FF E1 00 10 gives length 16, a
    // 14-byte body at at+4 and the next marker at at+18.
    size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) return;
    if (visit(marker, data + at + 4, length - 2)) return;
    at += 2 + length;
  }
}

struct TiffReader {
  const uint8_t* tiff;
  size_t size;
  bool bigEndian;
  bool Read16(size_t at, uint16_t* value) const {
    // Tested as at > size before size - at, so neither the sum nor the difference can wrap.
    if (at > size || size - at < 2) return false;
    *value = bigEndian ? uint16_t(tiff[at] << 8 | tiff[at + 1]) : uint16_t(tiff[at + 1] << 8 | tiff[at]);
    return true;
  }
  bool Read32(size_t at, uint32_t* value) const {
    uint16_t a, b;
    if (!Read16(at, &a) || !Read16(at + 2, &b)) return false;
    *value = bigEndian ? uint32_t(a) << 16 | b : uint32_t(b) << 16 | a;
    return true;
  }
};

}  // namespace

ExifOrientation FindExifOrientation(const uint8_t* data, size_t size) {
  ExifOrientation found;
  WalkMarkers(data, size, [&](uint8_t marker, const uint8_t* body, size_t length) {
    if (marker != kApp1 || length < kExifHeader + 8 || memcmp(body, "Exif\0\0", kExifHeader) != 0) return false;
    TiffReader reader{body + kExifHeader, length - kExifHeader, body[kExifHeader] == 'M'};
    uint16_t magic = 0, entries = 0;
    uint32_t directory = 0;
    if (!reader.Read16(2, &magic) || magic != 42 || !reader.Read32(4, &directory) ||
        !reader.Read16(directory, &entries))
      return true;  // only the first EXIF block counts, as in cameras' files
    for (uint32_t i = 0; i < entries; ++i) {
      // Entries are 12 bytes long and follow the directory's 2-byte count: with the directory at
      // 8, entry 1 starts at 22.
      size_t entry = size_t(directory) + 2 + 12 * size_t(i);
      uint16_t tag = 0, type = 0, value = 0;
      uint32_t count = 0;
      if (!reader.Read16(entry, &tag) || !reader.Read16(entry + 2, &type) || !reader.Read32(entry + 4, &count) ||
          !reader.Read16(entry + 8, &value))
        return true;
      if (tag != kOrientationTag) continue;
      if (type != kShortType || count != 1) return true;
      found.valueOffset = size_t(reader.tiff - data) + entry + 8;
      found.bigEndian = reader.bigEndian;
      // An out-of-range value keeps 1, but its offset stays recorded, so the tag can still be
      // rewritten.
      if (value >= 1 && value <= 8) found.value = value;
      return true;
    }
    return true;
  });
  return found;
}

void SetExifOrientation(uint8_t* data, const ExifOrientation& where, int value) {
  if (where.valueOffset == 0) return;
  data[where.valueOffset + (where.bigEndian ? 0 : 1)] = 0;
  data[where.valueOffset + (where.bigEndian ? 1 : 0)] = uint8_t(value);
}

bool HasAdobeMarker(const uint8_t* data, size_t size) {
  bool adobe = false;
  WalkMarkers(data, size, [&](uint8_t marker, const uint8_t* body, size_t length) {
    // A match returns true and stops the walk, so no later segment resets the flag.
    adobe = marker == kApp14 && length >= 5 && memcmp(body, "Adobe", 5) == 0;
    return adobe;
  });
  return adobe;
}
