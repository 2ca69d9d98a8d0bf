// How much the package path takes. A picture is held once as decoded rows
// and bitmap (3 bytes a pixel), so the limits keep a loading within a few
// hundred megabytes however the package is made:
// - one picture: 64 megapixels (8192 x 8192, or 9504 x 6336 and every other
//   camera picture up to that size);
// - all the pictures of one package together: 128 megapixels; a picture
//   that would take the package past it is refused as too large;
// - a progressive picture: 100 scans (encoders write about ten; thousands of
//   empty scans over a large frame cost minutes of decoding);
// - the decoder's own working memory (coefficients of a progressive picture,
//   its tables): 512 MB.
// Larger pictures are refused before any pixel memory is taken.
#pragma once

#include <cstdint>

constexpr uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;
constexpr uint64_t kMaxPackagePixels = 2 * kMaxPicturePixels;
constexpr int kMaxPictureScans = 100;
constexpr long kMaxDecoderMemory = 512l * 1024 * 1024;
