// Turns one picture of the content package into a 24-bit BMP file.
//
// The decoder (libjpeg-turbo through its classic interface) delivers rows
// top first; the BMP file stores them bottom first, so the writer puts each
// row at its own place in the file as it comes.
#pragma once

#include <atomic>
#include <cstdint>

#include "win32.h"

// Decodes the JPEG stream that starts at `pictureOffset` in the package at
// `packagePath` and writes it to `bmpPath` (created or truncated) as an
// uncompressed bottom-up 24-bit BMP. Grayscale pictures come out grey, CMYK
// and YCCK pictures are turned into RGB, progressive and arithmetic-coded
// pictures decode like any other. Returns 1 when the whole file was
// written, 0 otherwise (no package, an offset beyond 2^31 - 1, a stream the
// decoder rejects, a picture above kMaxPicturePixels, a progressive picture
// of more than kMaxPictureScans scans, a write that failed). Paths are the
// engine's Windows-style paths.
//
// `edgeLimit` (0 = none) is the largest texture edge the picture will be
// shrunk to: a larger picture is decoded at the smallest of the decoder's
// reduced scales (1/8 to 7/8) that keeps each side at least as long as that
// edge, or as the side itself when it is shorter. A 12-megapixel photograph
// for a 2048-texel texture then decodes at 5/8, in less than half the time
// and memory, and the texture comes out the same size and nearly the same.
int ConvertJpegToBmp(const char* packagePath, const char* bmpPath, DWORD pictureOffset, int edgeLimit = 0);

// The same within what is left of a package's budget: a picture that
// decodes (at its scale) to more than `pixelLimit` pixels is refused as too
// large. `pixels`, when given, gets the decoded size when the picture is
// taken, 0 otherwise.
int ConvertJpegToBmpWithin(const char* packagePath, const char* bmpPath, DWORD pictureOffset, int edgeLimit,
                           uint64_t pixelLimit, uint64_t* pixels);

// The same with the limit asked for once the decoded size is known, before
// any pixel memory is taken: `askLimit(context, decodedPixels)` gives it.
// Pictures converted at once share their package's budget this way.
// `stop`, when given, is looked at as the decoder goes (every few rows, and
// between a progressive picture's scans): once it is set the conversion
// gives up ("stopped") within a moment.
typedef uint64_t (*PixelLimitQuery)(void* context, uint64_t decodedPixels);
int ConvertJpegToBmpAsking(const char* packagePath, const char* bmpPath, DWORD pictureOffset, int edgeLimit,
                           PixelLimitQuery askLimit, void* context, uint64_t* pixels,
                           const std::atomic<bool>* stop = nullptr);

// Why the calling thread's last conversion gave 0, as a short phrase
// ("too large: ...", "damaged: ..."); empty after a success.
const char* LastConversionProblem();
