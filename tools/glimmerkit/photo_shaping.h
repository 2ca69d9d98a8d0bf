// What pack does to a photograph before it goes into a package: turns it
// upright by its EXIF orientation without re-encoding, checks that it
// decodes, and, when asked, makes it square and shrinks it (decoding at a
// reduced scale where the library can, then area averaging) and encodes it
// again. Pictures of other formats come decoded (photo_decoding.h) and are
// made square, shrunk and encoded the same way. Built on libjpeg-turbo's
// TurboJPEG interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PictureFit {
  kAsGiven,  // the picture as it is; the saver stretches it onto the face
  kCrop,     // the centre square
  kPad,      // the whole picture in the middle of a black square
};

struct ShapingRequest {
  PictureFit fit = PictureFit::kAsGiven;
  unsigned maxEdge = 0;  // 0: any size
  int quality = 90;      // for pictures that are encoded again
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue; top row first
};

struct ShapedPicture {
  std::vector<uint8_t> jpeg;
  unsigned width = 0;
  unsigned height = 0;
  bool turned = false;     // its EXIF orientation was applied
  bool trimmed = false;    // turning dropped the partial block at an edge
  bool reencoded = false;  // decoded and encoded again (fit or shrink)
  bool shrunk = false;     // stored smaller than given
  bool limited = false;    // shrunk by the saver's limit on a picture's pixels, not by --max-edge
};

// `jpeg` is one whole JPEG stream (through its end-of-image marker) that the
// saver can show. False with `error` saying why when the picture is damaged
// or the library refuses it.
bool ShapePicture(const std::vector<uint8_t>& jpeg, const ShapingRequest& request, ShapedPicture* shaped,
                  std::string* error);

// A picture decoded from another format, upright already: made square and
// shrunk as asked, and encoded as a baseline JPEG.
bool ShapePixels(RgbImage image, const ShapingRequest& request, ShapedPicture* shaped, std::string* error);
