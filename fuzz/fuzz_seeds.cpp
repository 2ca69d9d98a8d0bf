// Writes the seed corpora of the fuzz targets, all made by code:
//   fuzz_seeds FOLDER   makes FOLDER/TARGET/seed-N for every target.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "package/hostile_pictures.h"
#include "package/package_fixtures.h"
#include "package/package_layout.h"
#include "tools/glimmerkit/jpeg_encoder.h"
#include "tools/glimmerkit/package_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Makes the target's folder, ignoring an existing one, and writes seed-0, seed-1 and so on in
// order; it stops at the first file that cannot be opened, so the seeds after it are not written.
void Write(const std::string& folder, const std::vector<Bytes>& seeds) {
  mkdir(folder.c_str(), 0755);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string path = folder + "/seed-" + std::to_string(i);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(seeds[i].data(), 1, seeds[i].size(), out);
    std::fclose(out);
  }
}

// Components follow the stored colour space: 1 for grayscale, 4 for CMYK or YCCK, 3 otherwise, so
// 24 x 16 YCbCr needs 1152 samples. They are filled with i * 13 / 7 cut to a byte, giving the same
// bytes every run (sample 7 is 13).
Bytes Jpeg(unsigned width, unsigned height, J_COLOR_SPACE stored, bool progressive, bool arithmetic) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.stored = stored;
  picture.progressive = progressive;
  picture.arithmetic = arithmetic;
  picture.components = stored == JCS_GRAYSCALE ? 1 : (stored == JCS_CMYK || stored == JCS_YCCK) ? 4 : 3;
  picture.samples.resize(static_cast<size_t>(width) * height * picture.components);
  for (size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = static_cast<uint8_t>(i * 13 / 7);
  return EncodeJpeg(picture);
}

// Four seeds: three ordinary pictures of different colour spaces and codings; six entries with an
// empty picture among them; two pictures from the hostile-picture helpers; and the first package
// cut short.
std::vector<Bytes> Packages() {
  PackageContents contents;
  contents.banner = "Seed banner";
  contents.settings = {3, 1, 2, 1, 5, 1, 2, 3, 0};
  contents.name = "Seed";
  contents.description = "A package for the fuzzers";
  contents.pictures = {Jpeg(24, 16, JCS_YCbCr, false, false), Jpeg(16, 16, JCS_GRAYSCALE, true, false),
                       Jpeg(8, 24, JCS_CMYK, false, true)};
  std::vector<Bytes> seeds = {WritePackage(contents)};
  // The count byte is raised to match the six entries that follow: the three above, an empty one,
  // and two more.
  contents.settings[kImageCountByte] = 6;
  contents.pictures.push_back({});
  contents.pictures.push_back(Jpeg(16, 8, JCS_RGB, true, true));
  contents.pictures.push_back(Jpeg(8, 8, JCS_YCCK, false, false));
  seeds.push_back(WritePackage(contents));
  contents.settings[kImageCountByte] = 2;
  contents.pictures = {ScanBomb(32, 32, 150), SizeClaim(4000, 3000)};
  seeds.push_back(WritePackage(contents));
  Bytes cut = seeds[0];
  // Ends the file kNameLengthOffset + 9 bytes in, so the readers meet its end early.
  cut.resize(kNameLengthOffset + 9);
  seeds.push_back(cut);
  return seeds;
}

// The row byte counts are padded to four bytes: recipe 3 has 5 pixels of 4 bits, 20 bits, so 4
// bytes a row and 12 for three rows; recipe 4 has 9 one-bit pixels, 4 bytes a row and 8 for two.
std::vector<Bytes> Bitmaps() {
  std::vector<BmpRecipe> recipes(8);
  recipes[0].width = 3, recipes[0].height = 2, recipes[0].pixels.assign(24, 0x40);
  recipes[1] = recipes[0], recipes[1].fileHeader = false;
  recipes[2].core = true, recipes[2].bits = 8, recipes[2].width = 4, recipes[2].height = 2;
  recipes[2].table.assign(256 * 3, 0x22), recipes[2].pixels.assign(8, 7);
  recipes[3].bits = 4, recipes[3].colorsUsed = 5, recipes[3].width = 5, recipes[3].height = 3;
  recipes[3].table.assign(5 * 4, 0x33), recipes[3].pixels.assign(12, 0x12);
  recipes[4].bits = 1, recipes[4].width = 9, recipes[4].height = 2, recipes[4].table.assign(8, 0xEE);
  recipes[4].pixels.assign(8, 0xA5);
  // Compression 3 is BI_BITFIELDS, so the 12-byte table holds the masks behind the info header.
  recipes[5].bits = 16, recipes[5].compression = 3, recipes[5].width = 2, recipes[5].height = 2;
  recipes[5].table = {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, recipes[5].pixels.assign(8, 0x5A);
  recipes[6].bits = 32, recipes[6].compression = 3, recipes[6].width = 2, recipes[6].height = 1;
  recipes[6].table = {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, recipes[6].pixels.assign(8, 0x81);
  recipes[7].bits = 16, recipes[7].width = 2, recipes[7].height = 2, recipes[7].pixels.assign(8, 0x3C);
  std::vector<Bytes> seeds;
  for (const BmpRecipe& recipe : recipes) {
    Bytes file = MakeBmp(recipe);
    // An even first byte sends the rest to ReadPackedDib in the dib target.
    file.insert(file.begin(), 0);  // read as a file
    seeds.push_back(file);
    // The same DIB in memory, for StretchDIBits: rectangles, then the block
    // behind the file header.
    if (!recipe.fileHeader || recipe.core) continue;
    // An odd first byte selects StretchDIBits, then eight little-endian 16-bit numbers:
    // destination 0, 0, 19 x 13, source 0, 0, and the picture's own width and height, each under
    // 256 here.
    Bytes block = {1, 0, 0, 0, 0, 19, 0, 13, 0, 0, 0, 0, 0};
    block.push_back(static_cast<uint8_t>(recipe.width)), block.push_back(0);
    block.push_back(static_cast<uint8_t>(recipe.height)), block.push_back(0);
    // Skips the selector byte and the 14-byte file header, leaving the info header, table and
    // rows.
    block.insert(block.end(), file.begin() + 1 + 14, file.end());
    seeds.push_back(block);
  }
  return seeds;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Registry export texts: a full key with dword, escaped string, default and hex values and a
// continued line; CRLF lines with a comment; broken lines; and a byte-order mark, a key removal
// and hex(1).
std::vector<Bytes> SettingsFiles() {
  return {
      Text("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Made with Glimmerkit\\Beach]\n"
           "\"Sound\"=dword:00000001\n\"Note\"=\"a \\\"quoted\\\" word\"\n@=\"default\"\n"
           "\"Raw\"=hex(7):41,00,00,00\n\"Bytes\"=hex:01,02,\\\n  03\n"),
      Text("REGEDIT4\r\n; comment\r\n[HKEY_LOCAL_MACHINE\\Other]\r\n\"Kept\"=\"yes\"\r\n"),
      Text("REGEDIT4\n\"Outside\"=dword:1\n[HKEY_CURRENT_USER\\Software\n\"Lost\"=dword:2\n"
           "[HKEY_CURRENT_USER\\Software]\n\"Bad\"=dword:xyz\n\"Half\n\"Raw\"=hex:zz,\\\n"),
      Text("\xEF\xBB\xBFREGEDIT4\n[-HKEY_CURRENT_USER\\Gone]\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex(1):61,00,62,00\n"),
  };
}

std::vector<Bytes> CommandLines() {
  // Cases include a quoted path with a space, a tab separator, an unclosed quote, a handle past 32
  // bits (2^32 + 1) and a name with no arguments.
  return {Text("\"C:\\Program Files\\Beach.scr\" /s"), Text("beach.scr /p 12345"), Text("beach.scr -c:4294967297"),
          Text("beach.scr\t/a 77"), Text("\"unclosed /l 5"), Text("beach.scr")};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  mkdir(folder.c_str(), 0755);
  std::vector<Bytes> packages = Packages();
  // Both package targets start from the same seeds; each folder name is the target it feeds.
  Write(folder + "/package_inspector", packages);
  Write(folder + "/package_loading", packages);
  Write(folder + "/dib", Bitmaps());
  Write(folder + "/settings_file", SettingsFiles());
  Write(folder + "/command_line", CommandLines());
  return 0;
}
