// glimmerkit pack within its memory budget: tall and wide photos under every
// fit, with and without --max-edge, are shaped without ever holding a
// picture far larger than the one given or the one stored, and never store
// a picture the saver refuses; photo files that are larger than they say,
// or larger than a photo may be, are refused before they are read.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "package/picture_limits.h"
#include "tools/glimmerkit/package_inspector.h"

namespace {

using glimmerkit_test::Glimmerkit;

// A grey PNG written a row at a time, so that the test never holds the
// whole picture: it compresses to a few kilobytes.
bool WriteGreyPng(const std::string& path, int width, int height) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(width) * 3, 128);
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(file) == 0;
}

bool WriteGreyJpeg(const std::string& path, int width, int height) {
  std::vector<unsigned char> rgb(size_t(width) * height * 3, 128);
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  bool made = tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 80, 0) == 0;
  tjDestroy(handle);
  if (made) {
    FILE* file = fopen(path.c_str(), "wb");
    made = file != nullptr && fwrite(out, 1, size, file) == size;
    if (file != nullptr && fclose(file) != 0) made = false;
  }
  tjFree(out);
  return made;
}

// The most a pack of one picture may hold at once: the decoded picture and
// the stored one (each at most 64 megapixels, 3 bytes a pixel), a copy of
// either while it changes hands, and the libraries. Padding a 32768-pixel
// edge to a square took gigabytes.
constexpr long kPeakBoundKilobytes = long(3 * 3 * kMaxPicturePixels / 1024) + 160 * 1024;

struct ShapeCase {
  const char* name;
  const char* file;  // its extension tells the format
  int width, height;
  const char* fit;  // crop, pad or stretch (the picture as given)
  int maxEdge;      // 0: none
  int storedWidth, storedHeight;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class PackBudget : public Glimmerkit, public testing::WithParamInterface<ShapeCase> {
 protected:
  void SetUp() override {
    Glimmerkit::SetUp();
    // A safety net on a pack that would take gigabytes: it fails quickly
    // instead of crowding the machine.
    environment_ = "ulimit -v 6000000; ";
  }
};

TEST_P(PackBudget, ShapesWithinTheBudgetAndStoresWhatTheSaverShows) {
  const ShapeCase& c = GetParam();
  std::string photo = Path(c.file);
  bool png = std::string(c.file).find(".png") != std::string::npos;
  ASSERT_TRUE(png ? WriteGreyPng(photo, c.width, c.height) : WriteGreyJpeg(photo, c.width, c.height));
  std::string options = std::string(" --fit ") + c.fit;
  if (c.maxEdge != 0) options += " --max-edge " + std::to_string(c.maxEdge);
  ASSERT_EQ(Run("pack -o '" + Path("p.DAT") + "' -n N" + options + " '" + photo + "'"), 0) << err_;
  EXPECT_LT(peakKilobytes_, kPeakBoundKilobytes);

  std::string bytes = Read(Path("p.DAT"));
  PackageReport report = InspectPackage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(report.notAPackage, "");
  EXPECT_TRUE(report.problems.empty()) << report.problems.front();
  ASSERT_EQ(report.pictures.size(), 1u);
  EXPECT_EQ(report.pictures[0].facts.width, unsigned(c.storedWidth));
  EXPECT_EQ(report.pictures[0].facts.height, unsigned(c.storedHeight));
  EXPECT_LE(uint64_t(c.storedWidth) * c.storedHeight, kMaxPicturePixels);
  bool limited = std::string(c.fit) == "pad" && c.maxEdge == 0 && c.storedWidth < std::max(c.width, c.height);
  EXPECT_EQ(out_.find("shrunk to 8192 x 8192") != std::string::npos, limited) << out_;
}

INSTANTIATE_TEST_SUITE_P(
    TallAndWide, PackBudget,
    testing::Values(ShapeCase{"tall PNG as given", "tall.png", 1024, 32768, "stretch", 0, 1024, 32768},
                    ShapeCase{"tall PNG as given, max edge", "tall.png", 1024, 32768, "stretch", 2048, 64, 2048},
                    ShapeCase{"tall PNG cropped", "tall.png", 1024, 32768, "crop", 0, 1024, 1024},
                    ShapeCase{"tall PNG cropped, max edge", "tall.png", 1024, 32768, "crop", 512, 512, 512},
                    ShapeCase{"tall PNG padded", "tall.png", 1024, 32768, "pad", 0, 8192, 8192},
                    ShapeCase{"tall PNG padded, max edge", "tall.png", 1024, 32768, "pad", 2048, 2048, 2048},
                    ShapeCase{"wide JPEG as given", "wide.jpg", 40000, 500, "stretch", 0, 40000, 500},
                    ShapeCase{"wide JPEG as given, max edge", "wide.jpg", 40000, 500, "stretch", 2048, 2048, 26},
                    ShapeCase{"wide JPEG cropped", "wide.jpg", 40000, 500, "crop", 0, 500, 500},
                    ShapeCase{"wide JPEG cropped, max edge", "wide.jpg", 40000, 500, "crop", 256, 256, 256},
                    ShapeCase{"wide JPEG padded", "wide.jpg", 40000, 500, "pad", 0, 8192, 8192},
                    ShapeCase{"wide JPEG padded, max edge", "wide.jpg", 40000, 500, "pad", 2048, 2048, 2048},
                    // A camera's largest photo padded: 90 megapixels as a square.
                    ShapeCase{"camera JPEG padded", "camera.jpg", 9504, 6336, "pad", 0, 8192, 8192},
                    ShapeCase{"square PNG padded", "square.png", 8192, 8192, "pad", 0, 8192, 8192}));

// Photo files that are not what their size says, or far larger than any
// photo, are refused before anything of them is read: a link to a file of
// /proc that says 0 bytes and never ends, a sparse file of 8 GB.
struct HostileFileCase {
  const char* name;
  const char* file;
  void (*make)(const std::string& path);
  const char* message;
};

void PrintTo(const HostileFileCase& c, std::ostream* out) { *out << c.name; }

class PackHostileFiles : public Glimmerkit, public testing::WithParamInterface<HostileFileCase> {
 protected:
  void SetUp() override {
    Glimmerkit::SetUp();
    environment_ = "ulimit -v 3000000; ";
  }
};

TEST_P(PackHostileFiles, AreRefusedUnread) {
  const HostileFileCase& c = GetParam();
  Picture("first.jpg", 32, 32, 90);
  std::string hostile = Path(c.file);
  c.make(hostile);
  EXPECT_EQ(Run("pack -o '" + Path("p.DAT") + "' -n N '" + Path("first.jpg") + "' '" + hostile + "'"), 1);
  EXPECT_NE(err_.find(hostile), std::string::npos) << err_;
  EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  EXPECT_FALSE(std::filesystem::exists(Path("p.DAT")));
  // Nothing of it was held: the tool stays at its size without photos.
  EXPECT_LT(peakKilobytes_, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Files, PackHostileFiles,
                         testing::Values(HostileFileCase{"endless proc file", "pagemap.jpg",
                                                         [](const std::string& path) {
                                                           ASSERT_EQ(symlink("/proc/self/pagemap", path.c_str()), 0);
                                                         },
                                                         "gives more bytes than"},
                                         HostileFileCase{"sparse 8 GB file", "huge.tif",
                                                         [](const std::string& path) {
                                                           std::ofstream(path, std::ios::binary) << "II*";
                                                           ASSERT_EQ(truncate(path.c_str(), 8ll << 30), 0);
                                                         },
                                                         "a photo may have"}));

}  // namespace
