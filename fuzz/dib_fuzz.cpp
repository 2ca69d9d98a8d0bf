// The DIB file reader and StretchDIBits on any bytes. The first byte picks:
// - even: the bytes are a bitmap file, read by ReadPackedDib (with or
//   without its file header, core or info header, tables, bit fields) and
//   drawn with DrawPackedDib;
// - odd: the bytes are a packed DIB in memory (info header of any size,
//   colour table or masks, rows), handed straight to StretchDIBits with
//   source and destination rectangles from the bytes after it. Like the
//   platform, StretchDIBits trusts the header's sizes, so the target passes
//   only blocks that hold what their header describes, each in a block of
//   exactly that size: any read past it is a fault of ours.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "package/dib_reader.h"

namespace {

struct Target {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  Target(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    previous = SelectObject(dc, bitmap);
  }
  ~Target() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void ReadAndDraw(const uint8_t* data, size_t size) {
  std::string path = WriteFuzzFile("fuzz.bmp", data, size);
  PackedDib dib = ReadPackedDib(path.c_str());
  if (dib == nullptr) return;
  int64_t height = DibHeight(dib);
  // The reader takes pictures up to 64 megapixels; shrinking one that large
  // into the target visits every pixel, seconds under the sanitizers for no
  // new path. Drawing stays with the smaller ones.
  if (static_cast<int64_t>(DibWidth(dib)) * (height < 0 ? -height : height) > (1 << 20)) {
    FreePackedDib(dib);
    return;
  }
  Target target(19, 13);
  DrawPackedDib(target.dc, 0, 0, 19, 13, dib, 0, 0, DibWidth(dib), static_cast<int>(height < 0 ? -height : height),
                SRCCOPY);
  DrawPackedDib(target.dc, -3, 2, 40, -7, dib, 1, 1, 2, 2, SRCCOPY);
  FreePackedDib(dib);
}

// Where the rows of a packed DIB with this header begin, and the bytes it
// needs in all; false when it is larger than anything worth drawing.
bool Layout(const BITMAPINFOHEADER& h, uint64_t* bitsAt, uint64_t* needed) {
  uint64_t width = h.biWidth < 0 ? 0 : static_cast<uint64_t>(h.biWidth);
  int64_t signedHeight = h.biHeight;
  uint64_t height = static_cast<uint64_t>(signedHeight < 0 ? -signedHeight : signedHeight);
  if (width > 4096 || height > 4096) return false;
  uint64_t table = 0;
  if (h.biBitCount <= 8) {
    uint64_t full = 1ull << h.biBitCount;
    table = (h.biClrUsed != 0 && h.biClrUsed < full ? h.biClrUsed : full) * 4;
  } else if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) {
    table = 12;  // the masks behind a 40-byte header
  }
  uint64_t rowBytes = (static_cast<uint64_t>(h.biBitCount) * width + 31) / 32 * 4;
  *bitsAt = h.biSize + table;
  *needed = *bitsAt + rowBytes * height;
  return true;
}

void StretchBlock(const uint8_t* data, size_t size) {
  // The rectangles first, then the DIB.
  int16_t numbers[8];
  if (size < sizeof numbers + sizeof(BITMAPINFOHEADER)) return;
  std::memcpy(numbers, data, sizeof numbers);
  data += sizeof numbers;
  size -= sizeof numbers;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  uint64_t bitsAt = 0, needed = 0;
  if (header.biSize < sizeof header || header.biSize > size || !Layout(header, &bitsAt, &needed) || needed > size)
    return;
  std::vector<uint8_t> block(data, data + needed);  // exactly what the header describes
  Target target(23, 17);
  StretchDIBits(target.dc, numbers[0] % 64, numbers[1] % 64, numbers[2] % 128, numbers[3] % 128, numbers[4],
                numbers[5], numbers[6], numbers[7], block.data() + bitsAt,
                reinterpret_cast<const BITMAPINFO*>(block.data()), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) ReadAndDraw(data + 1, size - 1);
  else StretchBlock(data + 1, size - 1);
  return 0;
}
