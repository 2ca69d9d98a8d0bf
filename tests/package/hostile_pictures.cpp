/*
 * Builds hostile JPEG streams out of good ones from the glimmerkit encoder: ScanBomb repeats one
 * progressive scan until the stream holds the requested number of scans, and SizeClaim rewrites
 * the size in a small picture's baseline frame header.
 */
#include "hostile_pictures.h"

#include "tools/glimmerkit/jpeg_encoder.h"

namespace {

JpegPicture Grey(unsigned width, unsigned height) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.samples.assign(static_cast<size_t>(width) * height * 3, 0);
  // Samples vary with their index, so the picture is not one flat value.
  for (size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = static_cast<uint8_t>(i * 7 / 3);
  return picture;
}

}  // namespace

std::vector<uint8_t> ScanBomb(unsigned width, unsigned height, int scans) {
  // One flat colour: every scan but the first is a few bytes.
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.samples.assign(static_cast<size_t>(width) * height * 3, 128);
  picture.progressive = true;
  std::vector<uint8_t> jpeg = EncodeJpeg(picture);
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) starts.push_back(i);
  int written = static_cast<int>(starts.size());
  starts.push_back(jpeg.size() - 2);  // the end-of-image marker ends the last
  size_t smallest = 0;
  // Starting at 1 means the first scan is never the one copied; with a single scan the loop does
  // not run and that scan is copied.
  for (size_t i = 1; i + 1 < starts.size(); ++i)
    if (starts[i + 1] - starts[i] < starts[smallest + 1] - starts[smallest]) smallest = i;
  std::vector<uint8_t> scan(jpeg.begin() + static_cast<long>(starts[smallest]),
                            jpeg.begin() + static_cast<long>(starts[smallest + 1]));
  jpeg.resize(jpeg.size() - 2);
  // Nothing is added when `scans` is no more than the count the encoder wrote, as with 0.
  for (int i = written; i < scans; ++i) jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  jpeg.push_back(0xFF);
  jpeg.push_back(0xD9);
  return jpeg;
}

std::vector<uint8_t> SizeClaim(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = EncodeJpeg(Grey(16, 16));
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // Height, then width, follow the marker, the two-byte length and the precision byte,
      // big-endian; without a 0xFFC0 marker the stream comes back unchanged.
      jpeg[i + 5] = height >> 8;
      jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = width >> 8;
      jpeg[i + 8] = width & 0xFF;
      break;
    }
  return jpeg;
}
