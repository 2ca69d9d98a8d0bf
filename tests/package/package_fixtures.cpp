/*
 * Test helpers that make a private folder tree and point the layer's environment variables at it,
 * give paths in host and Windows form, read and write whole files, draw RGB pictures for the JPEG
 * encoder, and build bitmap files byte by byte from a BmpRecipe.
 */
#include "package_fixtures.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"

TestFolder::TestFolder() {
  std::filesystem::create_directories(folder_.Host("root"));
  std::filesystem::create_directories(folder_.Host("runtime"));
  // The runtime folder is made private before XDG_RUNTIME_DIR points at it; both variables are
  // overwritten, so the newest TestFolder takes them over.
  chmod(folder_.Host("runtime").c_str(), 0700);
  setenv("GLIMMER_WINDOWS_DIR", folder_.Host("root").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder_.Host("runtime").c_str(), 1);
}

std::string TestFolder::Host(const std::string& relative) const {
  std::string path = folder_.Host(relative);
  // Every call makes the parent folders, so a path such as "runtime/glimmerkit/x" can be written
  // at once.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return path;
}

std::string TestFolder::Windows(const std::string& relative) const { return platform::ToWindowsPath(Host(relative)); }

void WriteHostFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  std::ofstream out(hostPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadHostBytes(const std::string& hostPath) {
  std::string text = ReadHostFile(hostPath);
  return std::vector<uint8_t>(text.begin(), text.end());
}

JpegPicture SolidPicture(unsigned width, unsigned height, Rgb colour) {
  return QuadrantPicture(width, height, colour, colour, colour, colour);
}

JpegPicture QuadrantPicture(unsigned width, unsigned height, Rgb tl, Rgb tr, Rgb bl, Rgb br) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.samples.resize(static_cast<size_t>(width) * height * 3);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      // The right half starts at width / 2: column 32 for width 64, and column 0 for width 1, so a
      // one-wide picture shows only the right-hand colours.
      bool right = x >= width / 2, bottom = y >= height / 2;
      Rgb c = bottom ? (right ? br : bl) : (right ? tr : tl);
      uint8_t* out = &picture.samples[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
    }
  return picture;
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Lowest byte first: 0x1234 in 2 bytes gives 0x34, 0x12; bytes above `bytes` are dropped.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeBmp(const BmpRecipe& recipe) {
  std::vector<uint8_t> info;
  if (recipe.core) {
    // A set headerSize only goes into the field; the header written is still 12 or 40 bytes long.
    Put(info, recipe.headerSize ? recipe.headerSize : 12, 4);
    Put(info, static_cast<uint32_t>(recipe.width), 2);
    Put(info, static_cast<uint32_t>(recipe.height), 2);
    Put(info, 1, 2);
    Put(info, recipe.bits, 2);
  } else {
    Put(info, recipe.headerSize ? recipe.headerSize : 40, 4);
    Put(info, static_cast<uint32_t>(recipe.width), 4);
    Put(info, static_cast<uint32_t>(recipe.height), 4);
    Put(info, 1, 2);
    Put(info, recipe.bits, 2);
    Put(info, recipe.compression, 4);
    Put(info, recipe.imageSizeField, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, recipe.colorsUsed, 4);
    Put(info, 0, 4);
  }
  std::vector<uint8_t> out;
  // With the defaults the pixels start at 14 + 40 + 0 = 54, and the file-size field adds the pixel
  // bytes to that.
  uint32_t natural = (recipe.fileHeader ? 14 : 0) + static_cast<uint32_t>(info.size() + recipe.table.size());
  if (recipe.fileHeader) {
    out.push_back('B');
    out.push_back('M');
    Put(out, natural + static_cast<uint32_t>(recipe.pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, recipe.bitsOffset < 0 ? natural : static_cast<uint32_t>(recipe.bitsOffset), 4);
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), recipe.table.begin(), recipe.table.end());
  // Filler is written only when bitsOffset lies past the header and table by less than 4096 bytes;
  // otherwise the pixels follow at once, whatever the offset field says.
  if (recipe.bitsOffset > natural && recipe.bitsOffset < natural + 4096) out.resize(recipe.bitsOffset, 0xEE);
  out.insert(out.end(), recipe.pixels.begin(), recipe.pixels.end());
  return out;
}

uint32_t Le32(const uint8_t* at) {
  // The top byte is cast to uint32_t before the shift by 24, so it never shifts into an int's sign
  // bit.
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}
uint16_t Le16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
