// glimmerkit pack with photographs of every format it reads: each comes out
// as a baseline JPEG of the right size, colours and way up; and a folder or
// list that yields no picture makes no package.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <vips/vips.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "tools/glimmerkit/jpeg_facts.h"

namespace {

using glimmerkit_test::Glimmerkit;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kQuarters[4] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {230, 220, 30}};  // TL TR BL BR

// The upright picture: four coloured quarters, wider than high, so that a
// missing turn, a mirror or a lost colour each shows.
Rgb Upright(int x, int y, int width, int height) {
  return kQuarters[(y >= height / 2) * 2 + (x >= width / 2)];
}

struct FormatCase {
  const char* name;
  const char* file;  // the file name; its extension (and [options]) choose the library's writer
  int width, height;  // upright
  int orientation;    // the orientation tag stored with it (6: its rows turned a quarter)
  const char* options;
  int storedWidth, storedHeight;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class PackFormats : public Glimmerkit, public testing::WithParamInterface<FormatCase> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(vips_init("test_glimmerkit"), 0); }

  // Writes the picture as a camera would store it with `orientation`
  // (1 or 6) through libvips; false when the library cannot write the format.
  static bool WritePhoto(const std::string& path, int width, int height, int orientation) {
    bool sideways = orientation == 6;
    int storedWidth = sideways ? height : width, storedHeight = sideways ? width : height;
    std::vector<uint8_t> rgb(size_t(storedWidth) * storedHeight * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Orientation 6: the upright pixel (x, y) is stored at (y, width - 1 - x).
        int sx = sideways ? y : x, sy = sideways ? width - 1 - x : y;
        Rgb c = Upright(x, y, width, height);
        uint8_t* p = &rgb[(size_t(sy) * storedWidth + sx) * 3];
        p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
      }
    VipsImage* image = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), storedWidth, storedHeight, 3,
                                                       VIPS_FORMAT_UCHAR);
    if (image == nullptr) return false;
    if (orientation != 1) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    bool written = vips_image_write_to_file(image, path.c_str(), nullptr) == 0;
    g_object_unref(image);
    if (!written) vips_error_clear();
    return written;
  }
};

TEST_P(PackFormats, StoredAsAnUprightBaselineJpeg) {
  const FormatCase& c = GetParam();
  std::string path = Path(c.file);
  std::string written = path.substr(0, path.find('['));
  if (!WritePhoto(path, c.width, c.height, c.orientation))
    GTEST_SKIP() << "libvips here cannot write " << c.name << " (no encoder for it), so its reading is not tested";
  // As given, unless the case asks for a fit (the later --fit counts).
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N --fit stretch " + c.options + " '" + written + "'"), 0) << err_;
  EXPECT_NE(out_.find("1 converted to JPEG"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("turned upright") != std::string::npos, c.orientation != 1) << out_;

  std::filesystem::create_directory(Path("x"));
  ASSERT_EQ(Run("extract -C '" + Path("x") + "' '" + Path("s.DAT") + "'"), 0) << err_;
  std::string jpeg = Read(Path("x/picture1.jpg"));
  JpegFacts facts = ReadJpegFacts(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
  ASSERT_TRUE(facts.usable) << facts.problem;
  EXPECT_FALSE(facts.progressive);
  EXPECT_FALSE(facts.arithmetic);
  EXPECT_EQ(facts.colours, "YCbCr");
  ASSERT_EQ(facts.width, unsigned(c.storedWidth));
  ASSERT_EQ(facts.height, unsigned(c.storedHeight));

  std::vector<uint8_t> rgb(size_t(c.storedWidth) * c.storedHeight * 3);
  tjhandle handle = tjInitDecompress();
  ASSERT_EQ(tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), rgb.data(),
                          c.storedWidth, 0, c.storedHeight, TJPF_RGB, 0),
            0);
  tjDestroy(handle);
  // The middle of each quarter, away from the edges lossy formats blur.
  for (int quarter = 0; quarter < 4; ++quarter) {
    int x = c.storedWidth / 4 + (quarter % 2) * c.storedWidth / 2;
    int y = c.storedHeight / 4 + (quarter / 2) * c.storedHeight / 2;
    const uint8_t* p = &rgb[(size_t(y) * c.storedWidth + x) * 3];
    Rgb want = kQuarters[quarter];
    EXPECT_TRUE(abs(p[0] - want.r) <= 24 && abs(p[1] - want.g) <= 24 && abs(p[2] - want.b) <= 24)
        << "quarter " << quarter << " at " << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << ","
        << int(p[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PackFormats,
    testing::Values(FormatCase{"PNG", "p.png", 64, 48, 1, "", 64, 48},
                    FormatCase{"WEBP", "p.webp", 64, 48, 1, "", 64, 48},
                    FormatCase{"HEIC", "p.heic[compression=hevc]", 64, 48, 1, "", 64, 48},
                    FormatCase{"TIFF", "p.tif", 64, 48, 1, "", 64, 48},
                    FormatCase{"GIF", "p.gif", 64, 48, 1, "", 64, 48},
                    FormatCase{"TIFF turned by its orientation tag", "t.tiff", 64, 48, 6, "", 64, 48},
                    FormatCase{"WEBP turned by its EXIF orientation", "t.webp", 64, 48, 6, "", 64, 48},
                    FormatCase{"PNG shrunk", "big.png", 400, 200, 1, "--max-edge 100", 100, 50},
                    FormatCase{"TIFF made square", "wide.tiff", 96, 48, 1, "--fit crop", 48, 48}),
    [](const testing::TestParamInfo<FormatCase>& row) {
      std::string name;
      for (const char* c = row.param.name; *c != '\0'; ++c) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

struct NoPicture {
  const char* name;
  std::string arguments;  // behind "pack -o OUT -n N"
  const char* message;
};

TEST_F(Glimmerkit, PackWithoutAPictureWritesNoPackage) {
  std::filesystem::create_directories(Path("empty"));
  std::filesystem::create_directories(Path("papers/inner.jpg"));  // a folder named like a picture is none
  Write(Path("papers/notes.txt"), std::string("not a picture"));
  Write(Path("papers/scan.pdf"), std::string("%PDF-1.4"));
  Write(Path("list.txt"), std::string("# nothing chosen yet\n\n"));
  const NoPicture cases[] = {
      {"an empty folder", "'" + Path("empty") + "'", "no pictures given"},
      {"a folder of other files", "'" + Path("papers") + "'", "no pictures among the files given"},
      {"an empty list", "--list '" + Path("list.txt") + "'", "no pictures given"},
      {"nothing at all", "", "no pictures given"},
  };
  for (const NoPicture& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N " + c.arguments), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
    EXPECT_FALSE(std::filesystem::exists(Path("s.DAT")));
  }
}

}  // namespace
