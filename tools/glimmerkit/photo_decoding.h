// Photographs that are not JPEG: PNG, WEBP, HEIC/HEIF, TIFF and GIF (the
// first frame), read through libvips, turned upright by their orientation
// tag and made 8-bit RGB, for pack to encode as JPEG. JPEG itself stays on
// the lossless path of photo_shaping.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/glimmerkit/photo_shaping.h"

// What pack says it reads, in messages and help.
constexpr const char* kPhotoFormats = "JPEG, PNG, WEBP, HEIC/HEIF, TIFF or GIF";

// True when `data` starts as a JPEG stream does.
bool IsJpegData(const uint8_t* data, size_t size);

struct DecodedPhoto {
  RgbImage image;
  const char* format = "";  // "PNG", "WEBP", "HEIF", "TIFF", "GIF"
  bool turned = false;      // its orientation tag was applied
};

// False with `error` saying why when the bytes are none of the formats
// above, are damaged, or hold more pixels than a picture may have.
// Transparent parts come out black, like the border --fit pad adds.
bool DecodePhoto(const std::vector<uint8_t>& bytes, DecodedPhoto* photo, std::string* error);

// The date and time the photo at `path` was taken, as its EXIF block says
// ("2024:07:01 18:30:05", the camera's local time), read through the file's
// header; empty when it has none. The caller has made sure that `path` is a
// regular file of a photo's size.
std::string ReadDateTaken(const std::string& path);
