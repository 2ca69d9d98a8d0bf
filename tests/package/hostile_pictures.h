// JPEG streams an attacker would put in a package, made from good ones.
#pragma once

#include <cstdint>
#include <vector>

// A progressive picture of `width` x `height` whose smallest scan is repeated
// until the stream holds `scans` scans: each repeat adds little data and a
// whole pass over the frame.
std::vector<uint8_t> ScanBomb(unsigned width, unsigned height, int scans);

// A small baseline picture whose frame header claims `width` x `height`:
// the decoder makes up the missing rows.
std::vector<uint8_t> SizeClaim(uint16_t width, uint16_t height);
