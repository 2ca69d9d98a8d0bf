// glimmerkit pack with real photographs: camera orientations turned upright,
// pictures shrunk and made square, and damaged input refused by name.
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "package/package_layout.h"
#include "tools/glimmerkit/jpeg_encoder.h"

namespace {

using glimmerkit_test::Glimmerkit;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kTopLeft{220, 30, 30}, kTopRight{30, 200, 30}, kBottomLeft{30, 30, 220}, kBottomRight{230, 220, 30};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

bool Near(Rgb a, Rgb b, int tolerance = 24) {
  return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The upright picture: four coloured quarters, wider than high, so that a
// wrong turn, a mirror or a missing turn each shows.
Rgb UprightColour(int x, int y, int width, int height) {
  bool right = x >= width / 2, bottom = y >= height / 2;
  return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

// Where the upright pixel (x, y) of a `width` x `height` picture lies in
// the rows a camera stores with EXIF orientation `orientation`.
void StoredPosition(int orientation, int x, int y, int width, int height, int* sx, int* sy) {
  switch (orientation) {
    case 2: *sx = width - 1 - x, *sy = y; break;
    case 3: *sx = width - 1 - x, *sy = height - 1 - y; break;
    case 4: *sx = x, *sy = height - 1 - y; break;
    case 5: *sx = y, *sy = x; break;
    case 6: *sx = y, *sy = width - 1 - x; break;
    case 7: *sx = height - 1 - y, *sy = width - 1 - x; break;
    case 8: *sx = height - 1 - y, *sy = x; break;
    default: *sx = x, *sy = y; break;
  }
}

// The JPEG a camera would write for the upright picture with `orientation`.
std::vector<uint8_t> CameraPicture(int orientation, int width, int height) {
  bool sideways = orientation >= 5;
  JpegPicture stored;
  stored.width = sideways ? height : width;
  stored.height = sideways ? width : height;
  stored.samples.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int sx, sy;
      StoredPosition(orientation, x, y, width, height, &sx, &sy);
      Rgb c = UprightColour(x, y, width, height);
      uint8_t* p = &stored.samples[(size_t(sy) * stored.width + sx) * 3];
      p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
    }
  stored.quality = 95;
  return EncodeJpeg(stored);
}

// Puts an EXIF block right behind the start-of-image marker, as cameras do:
// a make before the orientation, in either byte order.
std::vector<uint8_t> WithExif(const std::vector<uint8_t>& jpeg, int orientation, bool bigEndian) {
  std::vector<uint8_t> tiff;
  auto put16 = [&](unsigned v) {
    if (bigEndian) tiff.insert(tiff.end(), {uint8_t(v >> 8), uint8_t(v)});
    else tiff.insert(tiff.end(), {uint8_t(v), uint8_t(v >> 8)});
  };
  auto put32 = [&](unsigned v) {
    if (bigEndian) put16(v >> 16), put16(v & 0xFFFF);
    else put16(v & 0xFFFF), put16(v >> 16);
  };
  uint8_t order = bigEndian ? 'M' : 'I';
  tiff.insert(tiff.end(), {order, order});
  put16(42);
  put32(8);
  put16(2);  // entries
  put16(0x010F), put16(2), put32(4), tiff.insert(tiff.end(), {'C', 'a', 'm', 0});  // make "Cam"
  put16(0x0112), put16(3), put32(1), put16(unsigned(orientation)), put16(0);
  put32(0);  // no next directory
  std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), tiff.begin(), tiff.end());
  size_t length = block.size() + 2;
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

Image DecodeJpeg(const std::string& bytes) {
  Image image;
  tjhandle handle = tjInitDecompress();
  int subsampling = 0, colourspace = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(handle, data, bytes.size(), &image.width, &image.height, &subsampling, &colourspace) == 0) {
    image.rgb.resize(size_t(image.width) * image.height * 3);
    if (tjDecompress2(handle, data, bytes.size(), image.rgb.data(), image.width, 0, image.height, TJPF_RGB, 0) != 0)
      image = Image();
  }
  tjDestroy(handle);
  return image;
}

Image ReadPng(const std::string& path) {
  Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) image = Image();
  return image;
}

class PackPhotos : public Glimmerkit {
 protected:
  // The first picture of a package, as stored.
  Image StoredPicture(const std::string& package) {
    std::filesystem::create_directory(Path("x"));
    EXPECT_EQ(Run("extract -C '" + Path("x") + "' '" + package + "'"), 0) << err_;
    return DecodeJpeg(Read(Path("x/picture1.jpg")));
  }
  // Packs one picture as a panel and renders it as the saver shows it.
  Image Snapshot(const std::string& picture, const std::string& name) {
    std::string package = Path(name + ".DAT");
    EXPECT_EQ(Run("pack -o '" + package + "' -n N --fit stretch '" + picture + "'"), 0) << err_;
    EXPECT_EQ(Run("snapshot '" + package + "' -o '" + Path(name + ".png") + "' --size 160x120"), 0) << err_;
    return ReadPng(Path(name + ".png"));
  }
};

// Every orientation a camera writes comes out upright: the stored picture
// has the upright size and quarters, and the saver shows it exactly as it
// shows a picture that was upright to begin with.
TEST_F(PackPhotos, EveryExifOrientationStandsUpright) {
  constexpr int kWidth = 64, kHeight = 32;  // whole blocks, so every turn is exact
  Write(Path("upright.jpg"), CameraPicture(1, kWidth, kHeight));
  Image reference = Snapshot(Path("upright.jpg"), "upright");
  ASSERT_EQ(reference.width, 160);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (bool bigEndian : {false, true}) {
      std::string what = "orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II");
      SCOPED_TRACE(what);
      std::string name = "o" + std::to_string(orientation) + (bigEndian ? "m" : "i");
      Write(Path(name + ".jpg"), WithExif(CameraPicture(orientation, kWidth, kHeight), orientation, bigEndian));
      ASSERT_EQ(Run("pack -o '" + Path(name + ".DAT") + "' -n N --fit stretch '" + Path(name + ".jpg") + "'"), 0)
          << err_;
      EXPECT_EQ(out_.find("turned upright") != std::string::npos, orientation != 1) << out_;
      std::filesystem::remove_all(Path("x"));
      Image stored = StoredPicture(Path(name + ".DAT"));
      ASSERT_EQ(stored.width, kWidth);
      ASSERT_EQ(stored.height, kHeight);
      for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 24}, {56, 24}})
        EXPECT_TRUE(Near(stored.At(x, y), UprightColour(x, y, kWidth, kHeight)))
            << "at " << x << "," << y << ": " << Show(stored.At(x, y));
      if (bigEndian) continue;  // the saver's picture once for each orientation
      Image shown = Snapshot(Path(name + ".jpg"), name + "-shown");
      ASSERT_EQ(shown.width, reference.width);
      int differing = 0;
      for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) differing += !Near(shown.At(x, y), reference.At(x, y), 40);
      EXPECT_LT(differing, shown.width * shown.height / 200) << "pixels unlike the upright picture's";
    }
  }
}

// A turn that would carry a partial block into the picture drops it: the
// picture loses less than a block at one edge and stays upright.
TEST_F(PackPhotos, TurnWithPartialBlocksTrimsTheEdge) {
  Write(Path("odd.jpg"), WithExif(CameraPicture(6, 70, 36), 6, false));
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N --fit stretch '" + Path("odd.jpg") + "'"), 0) << err_;
  EXPECT_NE(out_.find("lost a partial block"), std::string::npos) << out_;
  Image stored = StoredPicture(Path("s.DAT"));
  EXPECT_GT(stored.width, 70 - 16);
  EXPECT_LE(stored.width, 70);
  EXPECT_GT(stored.height, 36 - 16);
  EXPECT_LE(stored.height, 36);
  EXPECT_TRUE(Near(stored.At(4, 4), kTopLeft)) << Show(stored.At(4, 4));
  EXPECT_TRUE(Near(stored.At(stored.width - 4, stored.height - 4), kBottomRight))
      << Show(stored.At(stored.width - 4, stored.height - 4));
}

struct Shaping {
  const char* options;
  int width, height;  // given
  int storedWidth, storedHeight;
  Rgb corner;  // the stored picture's top-left pixel
};

TEST_F(PackPhotos, MaxEdgeAndFitGiveTheExpectedSize) {
  const Shaping cases[] = {
      {"--max-edge 100", 400, 200, 100, 50, kTopLeft},
      {"--max-edge 100", 200, 400, 50, 100, kTopLeft},
      {"--max-edge 100", 333, 97, 100, 29, kTopLeft},
      {"--max-edge 500", 400, 200, 400, 200, kTopLeft},  // small enough already: stored as given
      {"--fit crop", 400, 200, 200, 200, kTopLeft},
      {"--fit pad", 400, 200, 400, 400, {0, 0, 0}},
      {"--fit crop --max-edge 64", 400, 200, 64, 64, kTopLeft},
      {"--fit pad --max-edge 64", 200, 400, 64, 64, {0, 0, 0}},
      {"--fit pad", 96, 96, 96, 96, kTopLeft},  // square already
  };
  for (const Shaping& c : cases) {
    std::string what = std::string(c.options) + " on " + std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(what);
    Write(Path("p.jpg"), CameraPicture(1, c.width, c.height));
    std::filesystem::remove_all(Path("x"));
    // As given, unless the case asks for a fit (the later --fit counts).
    ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N --fit stretch " + c.options + " '" + Path("p.jpg") + "'"), 0)
        << err_;
    Image stored = StoredPicture(Path("s.DAT"));
    EXPECT_EQ(stored.width, c.storedWidth);
    EXPECT_EQ(stored.height, c.storedHeight);
    if (!stored.rgb.empty()) {
      EXPECT_TRUE(Near(stored.At(1, 1), c.corner)) << Show(stored.At(1, 1));
    }
  }
}

// With no scene option, pack makes a saver that moves and keeps each
// photo's proportions; an option given changes its own setting alone, and
// --still and --fit stretch give back what a package held before.
struct SceneChoice {
  const char* options;
  int settings[8];  // satelliteCount to slowTimer, as info shows them
  int storedWidth, storedHeight;  // of a 400x200 photo
};

TEST_F(PackPhotos, WithoutSceneOptionsTheSaverMovesAndPhotosKeepTheirShape) {
  const char* names[8] = {"satelliteCount", "distanceIndex", "orbitEnabled", "orbitStep",
                          "spinStepX",      "spinStepY",     "spinStepZ",    "slowTimer"};
  const SceneChoice cases[] = {
      {"", {2, 0, 0, 1, 1, 2, 0, 0}, 200, 200},
      {"--still", {0, 1, 0, 0, 0, 0, 0, 0}, 200, 200},
      {"--satellites 0 --spin-y -3", {0, 0, 0, 1, 1, -3, 0, 0}, 200, 200},
      {"--orbit-step 5 --still --distance 2", {0, 2, 0, 5, 0, 0, 0, 0}, 200, 200},
      {"--orbit --slow-timer", {2, 0, 1, 1, 1, 2, 0, 1}, 200, 200},
      {"--fit stretch", {2, 0, 0, 1, 1, 2, 0, 0}, 400, 200},
      {"--fit pad", {2, 0, 0, 1, 1, 2, 0, 0}, 400, 400},
  };
  Write(Path("p.jpg"), CameraPicture(1, 400, 200));
  for (const SceneChoice& c : cases) {
    SCOPED_TRACE(c.options);
    std::filesystem::remove_all(Path("x"));
    ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N " + c.options + " '" + Path("p.jpg") + "'"), 0) << err_;
    ASSERT_EQ(Run("info '" + Path("s.DAT") + "'"), 0) << err_;
    for (int i = 0; i < 8; ++i) {
      std::string name = names[i];
      std::string line = name + std::string(16 - name.size(), ' ') + std::to_string(c.settings[i]) + "\n";
      EXPECT_NE(out_.find(line), std::string::npos) << line << out_;
    }
    Image stored = StoredPicture(Path("s.DAT"));
    EXPECT_EQ(stored.width, c.storedWidth);
    EXPECT_EQ(stored.height, c.storedHeight);
  }
}

// The default saver moves: two pictures of it a second apart differ, where
// those of a --still one are the same.
TEST_F(PackPhotos, WithoutSceneOptionsTwoMomentsDiffer) {
  Write(Path("p.jpg"), CameraPicture(1, 96, 64));
  for (const char* options : {"", "--still"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N " + options + " '" + Path("p.jpg") + "'"), 0) << err_;
    std::vector<uint8_t> moments[2];
    for (int at : {0, 1}) {
      std::string png = Path("at" + std::to_string(at) + ".png");
      ASSERT_EQ(Run("snapshot '" + Path("s.DAT") + "' -o '" + png + "' --size 320x240 --at " +
                    std::to_string(at * 1000)),
                0)
          << err_;
      moments[at] = ReadPng(png).rgb;
      ASSERT_FALSE(moments[at].empty());
    }
    EXPECT_EQ(moments[0] != moments[1], *options == '\0');
  }
}

TEST_F(PackPhotos, ShrinkingSaysHowMuchSmallerThePicturesBecame) {
  JpegPicture big;
  big.width = 1200, big.height = 900;
  big.samples.resize(size_t(big.width) * big.height * 3);
  for (size_t i = 0; i < big.samples.size(); ++i) big.samples[i] = uint8_t((i * 7919) >> 3);  // busy, like a photo
  Write(Path("big.jpg"), EncodeJpeg(big));
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N --fit stretch --max-edge 300 '" + Path("big.jpg") + "'"), 0)
      << err_;
  EXPECT_NE(out_.find("1 shrunk, pictures"), std::string::npos) << out_;
  EXPECT_NE(out_.find("% smaller"), std::string::npos) << out_;
  EXPECT_LT(std::filesystem::file_size(Path("s.DAT")), std::filesystem::file_size(Path("big.jpg")) / 4);
}

TEST_F(PackPhotos, FoldersAndListsInNameOrder) {
  std::filesystem::create_directory(Path("photos"));
  Write(Path("photos/b.JPG"), CameraPicture(1, 16, 16));
  Write(Path("photos/a.jpeg"), CameraPicture(1, 32, 16));
  Write(Path("photos/notes.txt"), std::string("not a picture"));
  Write(Path("c.jpg"), CameraPicture(1, 48, 16));
  Write(Path("list.txt"), std::string("# my favourites\n\nc.jpg\n"));
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N --fit stretch '" + Path("photos") + "' --list '" +
                Path("list.txt") + "'"),
            0)
      << err_;
  EXPECT_NE(err_.find("skipped " + Path("photos/notes.txt")), std::string::npos) << err_;
  EXPECT_NE(out_.find("3 pictures"), std::string::npos) << out_;
  ASSERT_EQ(Run("info '" + Path("s.DAT") + "'"), 0) << err_;
  size_t first = out_.find("32 x 16"), second = out_.find("16 x 16"), third = out_.find("48 x 16");
  ASSERT_NE(third, std::string::npos) << out_;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
}

struct BadInput {
  const char* name;
  std::string file;    // written as the second picture
  const char* reason;  // what the error says beside the file's name
};

TEST_F(PackPhotos, BadInputIsNamedAndNoPackageIsLeft) {
  Write(Path("good.jpg"), CameraPicture(1, 32, 16));
  std::vector<uint8_t> camera = WithExif(CameraPicture(6, 64, 32), 6, false);
  std::string jpeg(camera.begin(), camera.end());
  size_t scan = jpeg.find("\xFF\xDA");
  std::string cut = jpeg.substr(0, scan + (jpeg.size() - scan) / 2);  // inside the picture data
  const BadInput cases[] = {
      {"text", "GIF89a, or anything else", "not a picture the saver can show"},
      {"truncated", cut, "no end-of-image marker"},
      // Cut short and given an end-of-image marker, as some broken
      // downloads are: the picture data end early.
      {"corrupt data", cut + "\xFF\xD9", "damaged JPEG data"},
      {"empty", std::string(), "not a picture the saver can show"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path("bad.jpg"), c.file);
    for (const char* options : {"", "--max-edge 16", "--fit crop"}) {
      SCOPED_TRACE(options);
      EXPECT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N " + options + " '" + Path("good.jpg") + "' '" +
                    Path("bad.jpg") + "'"),
                1);
      EXPECT_NE(err_.find(Path("bad.jpg")), std::string::npos) << err_;
      EXPECT_NE(err_.find(c.reason), std::string::npos) << err_;
      EXPECT_FALSE(std::filesystem::exists(Path("s.DAT")));
    }
  }
  std::filesystem::create_directory(Path("folder.jpg"));
  EXPECT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N --list '" + Path("folder.jpg") + "'"), 1);
  EXPECT_NE(err_.find("folder.jpg: is a directory"), std::string::npos) << err_;
  EXPECT_EQ(Run("pack -o '" + Path("folder.jpg") + "' -n N '" + Path("good.jpg") + "'"), 1);
  EXPECT_NE(err_.find("folder.jpg: is a directory"), std::string::npos) << err_;
  // Nothing hidden (a temporary, a lock) is left beside the output.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
