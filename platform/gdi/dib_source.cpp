/*
 * Reads the pixels of a device-independent bitmap held in caller memory. Open checks the header
 * and records the size, the padded row length, and either the colour table or one mask, shift and
 * width per channel; Pixel then finds the row through Row and turns one pixel into 0x00RRGGBB
 * using whichever of the two Open set up. Open must succeed before Row or Pixel is used. The
 * reader keeps pointers into the caller's header and pixel bytes, so both must stay valid while it
 * is used.
 */
#include "dib_source.h"

#include <cstring>

namespace platform::gdi {
namespace {

// Copying the four bytes reads them at any alignment, in host byte order.
uint32_t LoadDword(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// Fields of 8 bits or more keep their top 8 bits; narrower ones are repeated downward, so a 5-bit
// 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
uint32_t DibSource::Channel::Expand(uint32_t value) const {
  // An empty mask has no field to widen: the channel is dark.
  if (width == 0) return 0;
  uint32_t v = (value & mask) >> shift;
  if (width >= 8) return v >> (width - 8);
  // Repeat the field's bits down to 8 bits, so that a full field is 255.
  uint32_t out = 0;
  for (int pos = 8 - width; pos > -width; pos -= width) out |= pos >= 0 ? v << pos : v >> -pos;
  return out & 0xFF;
}

bool DibSource::Open(const BITMAPINFO* info, const void* bits) {
  if (info == nullptr || bits == nullptr) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Capping both sides at 65535 keeps row offsets far inside size_t, and refusing INT32_MIN keeps
  // the negation below from overflowing.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN || h.biWidth > 65535 || h.biHeight > 65535 || h.biHeight < -65535)
    return false;
  width_ = h.biWidth;
  topDown_ = h.biHeight < 0;
  height_ = topDown_ ? -h.biHeight : h.biHeight;
  bitCount_ = h.biBitCount;
  // Each row is padded up to a whole number of 4-byte words; 24 bits over 3 pixels is 72 bits,
  // which rounds to 12 bytes, 9 of them pixels.
  rowBytes_ = ((static_cast<size_t>(bitCount_) * width_ + 31) / 32) * 4;
  bits_ = static_cast<const uint8_t*>(bits);
  const uint8_t* afterHeader = reinterpret_cast<const uint8_t*>(info) + h.biSize;

  // Each channel's shift is its mask's lowest set bit and its width is the run of ones from there,
  // so 0x03E0 gives shift 5 and width 5; set bits above a gap are never counted.
  auto setMasks = [this](uint32_t r, uint32_t g, uint32_t b) {
    Channel* channels[3] = {&red_, &green_, &blue_};
    uint32_t masks[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
      Channel* channel = channels[i];
      uint32_t mask = masks[i];
      channel->mask = mask;
      channel->shift = 0;
      channel->width = 0;
      if (mask == 0) continue;
      while (((mask >> channel->shift) & 1) == 0) channel->shift++;
      while (channel->shift + channel->width < 32 && ((mask >> (channel->shift + channel->width)) & 1))
        channel->width++;
    }
  };

  switch (bitCount_) {
    case 1: case 4: case 8: {
      if (h.biCompression != BI_RGB) return false;
      int full = 1 << bitCount_;
      // A count of 0, or one at or above the full size, means the full table; for example, 8 bits
      // with biClrUsed 16 gives 16 entries, and index 200 then reads as black.
      colorCount_ = h.biClrUsed != 0 && h.biClrUsed < static_cast<DWORD>(full) ? static_cast<int>(h.biClrUsed) : full;
      // The table starts right after the header, at biSize bytes.
      colors_ = reinterpret_cast<const RGBQUAD*>(afterHeader);
      return true;
    }
    case 16:
    case 32:
      if (h.biCompression == BI_BITFIELDS) {
        // Masks follow a 40-byte header, or sit inside a larger one.
        const uint8_t* masks = h.biSize == sizeof(BITMAPINFOHEADER)
                                   ? afterHeader
                                   : reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
        // A header larger than 40 bytes must reach byte 52 to hold the three 4-byte masks that
        // start at byte 40.
        if (h.biSize != sizeof(BITMAPINFOHEADER) && h.biSize < 52) return false;
        setMasks(LoadDword(masks), LoadDword(masks + 4), LoadDword(masks + 8));
      } else if (h.biCompression == BI_RGB) {
        // Plain 16 bits is 5-5-5, and the top bit is ignored.
        if (bitCount_ == 16) setMasks(0x7C00, 0x03E0, 0x001F);
        else setMasks(0x00FF0000, 0x0000FF00, 0x000000FF);
      } else {
        return false;
      }
      return true;
    case 24:
      return h.biCompression == BI_RGB;
    default:
      return false;
  }
}

// The caller keeps x and y inside the image, since neither is checked here.
uint32_t DibSource::Pixel(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bitCount_) {
    case 1: case 4: case 8: {
      int perByte = 8 / bitCount_;
      // The leftmost pixel sits in the high bits; at 4 bits, x = 3 gives shift 0, the low nibble
      // of byte 1, and x = 2 gives shift 4, the high nibble of that byte.
      int shift = 8 - bitCount_ * (x % perByte + 1);
      int index = (row[x / perByte] >> shift) & ((1 << bitCount_) - 1);
      // An index past the table shows black rather than reading beyond it.
      if (index >= colorCount_) return 0;
      const RGBQUAD& c = colors_[index];
      return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
    }
    case 24: {
      const uint8_t* p = row + static_cast<size_t>(x) * 3;
      // The three bytes are stored blue, green, red.
      return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    default: {
      uint32_t value;
      if (bitCount_ == 16) {
        uint16_t v16;
        std::memcpy(&v16, row + static_cast<size_t>(x) * 2, 2);
        value = v16;
      } else {
        value = LoadDword(row + static_cast<size_t>(x) * 4);
      }
      return (red_.Expand(value) << 16) | (green_.Expand(value) << 8) | blue_.Expand(value);
    }
  }
}

}  // namespace platform::gdi
