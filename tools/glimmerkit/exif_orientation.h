// The EXIF orientation of a camera picture: cameras store the sensor's rows
// as they came and write in the EXIF block how the picture is to be turned
// to stand upright. The saver shows the rows as stored, so pack turns them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExifOrientation {
  // 1 upright, 2 mirrored, 3 upside down, 4 upside down mirrored,
  // 5 transposed, 6 turned a quarter clockwise to stand, 7 transversed,
  // 8 turned a quarter counter-clockwise to stand. Any other stored value
  // counts as 1.
  int value = 1;
  // Where the tag's two value bytes sit in the stream, so the turned picture
  // can say "upright" (0: no tag).
  size_t valueOffset = 0;
  bool bigEndian = false;
};

// Reads the orientation from the first EXIF block among the markers before
// the picture data. Every read is bounded by the stream and the block.
ExifOrientation FindExifOrientation(const uint8_t* data, size_t size);

// Writes `value` into the tag found by FindExifOrientation.
void SetExifOrientation(uint8_t* data, const ExifOrientation& where, int value);

// True when the markers before the picture data hold Adobe's APP14 block,
// which says that CMYK inks are stored inverted (255 = no ink).
bool HasAdobeMarker(const uint8_t* data, size_t size);
