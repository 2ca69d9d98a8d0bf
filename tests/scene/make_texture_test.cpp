// Pictures made into textures: the edge, the stretch, the slot's ownership,
// and the slot left without a texture when there is nothing to make it with.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bare_gl.h"
#include "scene/scene_state.h"
#include "scene/textures.h"

namespace {

// A 24-bit packed picture, `top` over the upper half and `bottom` below, as
// the package loader leaves one: header, then rows bottom first.
PackedDib TwoTonePicture(int width, int height, uint32_t top, uint32_t bottom) {
  int row = (width * 3 + 3) & ~3;
  size_t bytes = kDibHeaderSize + size_t(row) * height;
  auto* dib = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = DWORD(row) * height;
  memcpy(dib, &header, sizeof header);
  for (int y = 0; y < height; ++y) {
    uint32_t rgb = y < height / 2 ? bottom : top;
    BYTE* pixel = dib + kDibHeaderSize + size_t(row) * y;
    for (int x = 0; x < width; ++x, pixel += 3) {
      pixel[0] = rgb & 0xFF;
      pixel[1] = (rgb >> 8) & 0xFF;
      pixel[2] = (rgb >> 16) & 0xFF;
    }
  }
  return dib;
}

// Slot 0 of a scene record of its own.
struct Slot {
  Scene scene;
  PackedDib& dib = scene.loading.pictureDib[0];
  int& edge = scene.textureEdge[0];
  HBITMAP& bitmap = scene.textureBitmap[0];
  BYTE*& pixels = scene.texturePixels[0];
  int Make() { return MakeTexture(scene, nullptr, 0); }
  uint32_t Texel(int x, int y) const {
    const BYTE* t = pixels + (size_t(y) * edge + x) * 4;
    return (uint32_t(t[2]) << 16) | (uint32_t(t[1]) << 8) | t[0];
  }
};

TEST(MakeTexture, EmptySlotStaysEmpty) {
  BareGl gl(8, 8);
  Slot slot;
  EXPECT_EQ(slot.Make(), 0);
  EXPECT_EQ(slot.edge, 0);
  EXPECT_EQ(slot.bitmap, nullptr);
  EXPECT_EQ(slot.pixels, nullptr);
}

// A 200 x 100 picture fills a 128 x 128 texture whole: the aspect ratio is
// not kept, the bottom row comes first, alpha stays 0 until the fill.
TEST(MakeTexture, PictureStretchedOntoASquare) {
  BareGl gl(8, 8);
  ASSERT_TRUE(gl.ok());
  Slot slot;
  slot.scene.settings.imageCount = 1;
  slot.dib = TwoTonePicture(200, 100, 0xFF0000, 0x0000FF);
  EXPECT_EQ(slot.Make(), 1);
  EXPECT_EQ(slot.dib, nullptr) << "the picture is released once made";
  ASSERT_EQ(slot.edge, 128);
  ASSERT_NE(slot.bitmap, nullptr);
  ASSERT_NE(slot.pixels, nullptr);
  EXPECT_EQ(slot.Texel(0, 0), 0x0000FFu);
  EXPECT_EQ(slot.Texel(127, 63), 0x0000FFu);
  EXPECT_EQ(slot.Texel(0, 64), 0xFF0000u);
  EXPECT_EQ(slot.Texel(127, 127), 0xFF0000u);
  EXPECT_EQ(slot.pixels[3], 0);
  FillOpaqueAlpha(slot.scene);
  for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(slot.pixels[i * 4 + 3], 255) << "texel " << i;
  DeleteObject(slot.bitmap);
}

// The edge stops at the screen's limit and the texel budget whatever the
// picture claims; each texel of a shrunk picture is the mean of the pixels
// it covers (a fine black and white check becomes even grey).
TEST(MakeTexture, LargePicturesShrinkToTheLimitByAveraging) {
  BareGl gl(8, 8);
  ASSERT_TRUE(gl.ok());
  int limit = TextureEdgeLimit(nullptr);
  ASSERT_GT(limit, 0);
  ASSERT_LE(size_t(limit) * size_t(limit) * 4, kTextureBudgetBytes);
  Slot wide;
  wide.dib = TwoTonePicture(65000, 2, 0x00FF00, 0x00FF00);
  ASSERT_EQ(wide.Make(), 1);
  EXPECT_EQ(wide.edge, limit);
  DeleteObject(wide.bitmap);

  // A 64 x 32 check of black and white pixels becomes 32 x 32 texels, each
  // the mean of one black and one white pixel: dropping every other column
  // would leave all black or all white.
  Slot check;
  check.dib = TwoTonePicture(64, 32, 0, 0);
  int row = 64 * 3;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x + y) % 2 == 1) memset(check.dib + kDibHeaderSize + size_t(y) * row + x * 3, 0xFF, 3);
  ASSERT_EQ(check.Make(), 1);
  ASSERT_EQ(check.edge, 32);
  for (int i = 0; i < 32 * 32; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(check.pixels[i * 4 + c], 127, 1) << "texel " << i;
  DeleteObject(check.bitmap);
}

// Making a slot's texture again replaces its DIB section.
TEST(MakeTexture, RemakingReplacesTheSection) {
  BareGl gl(8, 8);
  Slot slot;
  slot.dib = TwoTonePicture(16, 16, 0x00FF00, 0x00FF00);
  ASSERT_EQ(slot.Make(), 1);
  HBITMAP first = slot.bitmap;
  ASSERT_NE(first, nullptr);
  slot.dib = TwoTonePicture(40, 24, 0x00FF00, 0x00FF00);
  ASSERT_EQ(slot.Make(), 1);
  EXPECT_EQ(slot.edge, 32);
  EXPECT_NE(slot.bitmap, nullptr);
  EXPECT_EQ(GetObjectType(first), 0u) << "the first section is deleted";
  DeleteObject(slot.bitmap);
}

// Without a current context there is no largest texture size to cap the
// edge by, and nothing to draw a texture with: the slot gets none.
TEST(MakeTexture, NoContextNoTexture) {
  Slot slot;
  slot.dib = TwoTonePicture(64, 64, 0xFF0000, 0xFF0000);
  EXPECT_EQ(slot.Make(), 1);
  EXPECT_EQ(slot.dib, nullptr);
  EXPECT_EQ(slot.edge, 0);
  EXPECT_EQ(slot.bitmap, nullptr);
  EXPECT_EQ(slot.pixels, nullptr);
}

// A DIB section that cannot be made (here: no address space left for the
// largest texture the screen takes) leaves the slot without a texture, and
// the alpha fill passes it by.
TEST(MakeTexture, SectionThatCannotBeMadeLeavesNoTexture) {
  BareGl gl(8, 8);
  ASSERT_TRUE(gl.ok());
  int edge = TextureEdgeLimit(nullptr);
  ASSERT_GE(edge, 1024);
  Slot slot;
  slot.scene.settings.imageCount = 1;
  slot.dib = TwoTonePicture(2 * edge - 1, 1, 0xFF0000, 0xFF0000);  // mean side `edge`
  rlimit kept;
  getrlimit(RLIMIT_AS, &kept);
  rlimit tight = kept;
  // Room for what runs now, not for the section's texels.
  FILE* status = fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  ASSERT_EQ(fscanf(status, "%lu", &pages), 1);
  fclose(status);
  tight.rlim_cur = pages * 4096ul + size_t(edge) * size_t(edge) * 2;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  int made = slot.Make();
  setrlimit(RLIMIT_AS, &kept);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(slot.dib, nullptr);
  EXPECT_EQ(slot.edge, 0);
  EXPECT_EQ(slot.bitmap, nullptr);
  EXPECT_EQ(slot.pixels, nullptr);
  FillOpaqueAlpha(slot.scene);  // must not touch the missing pixels
}

// The slot's texture object holds every smaller level down to one texel,
// each texel the rounded mean of the 2 x 2 it covers one level up.
TEST(MakeTextureObject, EverySmallerLevelHoldsTheMeansOfTheOneAbove) {
  BareGl gl(8, 8);
  ASSERT_TRUE(gl.ok());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<BYTE> texels(4 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      BYTE* t = &texels[size_t(y * 4 + x) * 4];
      t[0] = BYTE(10 * x);            // blue: by column
      t[1] = BYTE(100 + 20 * y);      // green: by row
      t[2] = BYTE(x == y ? 201 : 0);  // red: the diagonal
      t[3] = 255;
    }
  Scene scene;
  scene.textureEdge[0] = 4;
  scene.texturePixels[0] = texels.data();
  MakeTextureObject(scene, 0);
  ASSERT_NE(scene.textureObject[0], 0u);
  EXPECT_EQ(scene.texturePixels[0], nullptr) << "the texel copy is released";
  glBindTexture(GL_TEXTURE_2D, scene.textureObject[0]);
  // Level 1: blue (0+10+0+10)/4 = 5 and (20+30+20+30)/4 = 25; green
  // (100+100+120+120)/4 = 110 and 150; red (201+0+0+201)/4 = 101 on the
  // diagonal, 0 off it. Level 2: blue 15, green 130, red 51.
  struct Level {
    int level, edge;
    std::vector<uint32_t> want;  // 0xAARRGGBB, first row first
  } levels[] = {
      {1, 2, {0xFF656E05u, 0xFF006E19u, 0xFF009605u, 0xFF659619u}},
      {2, 1, {0xFF33820Fu}},
  };
  for (const Level& l : levels) {
    SCOPED_TRACE(l.level);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, l.level, GL_TEXTURE_WIDTH, &width);
    ASSERT_EQ(width, l.edge);
    std::vector<uint32_t> got(size_t(l.edge) * l.edge);
    glGetTexImage(GL_TEXTURE_2D, l.level, GL_BGRA_EXT, GL_UNSIGNED_BYTE, got.data());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], l.want[i]) << std::hex << "texel " << i;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &scene.textureObject[0]);
}

// Every level of a texture object, first level first, each as its texels.
std::vector<std::vector<uint32_t>> TextureLevels(GLuint object) {
  std::vector<std::vector<uint32_t>> levels;
  glBindTexture(GL_TEXTURE_2D, object);
  for (int level = 0;; ++level) {
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    if (width <= 0) break;
    std::vector<uint32_t> texels(size_t(width) * size_t(width));
    glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels.data());
    levels.push_back(std::move(texels));
    if (width == 1) break;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return levels;
}

// A texture prepared away from the window thread (a photo set's next
// member) holds exactly the levels the window thread's own making gives:
// the stretch, the opaque alpha and every halving.
TEST(PrepareTexture, GivesTheSameLevelsAsTheWindowThreadsMaking) {
  BareGl gl(8, 8);
  ASSERT_TRUE(gl.ok());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  struct Case {
    const char* what;
    int width, height;
  } cases[] = {{"stretched up", 5, 3}, {"square", 16, 16}, {"odd and wide", 301, 97}, {"beyond the limit", 3000, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slot made;
    made.scene.settings.imageCount = 1;  // the slot the alpha fill visits
    made.dib = TwoTonePicture(c.width, c.height, 0x3366CC, 0xF0A010);
    PackedDib copy = TwoTonePicture(c.width, c.height, 0x3366CC, 0xF0A010);
    ASSERT_EQ(made.Make(), 1);
    FillOpaqueAlpha(made.scene);
    MakeTextureObject(made.scene, 0);
    ASSERT_NE(made.scene.textureObject[0], 0u);

    Scene prepared;
    PreparedTexture texture;
    PrepareTexture(copy, largest, SceneTextureEdgeLimit(prepared, nullptr), &texture);
    FreePackedDib(copy);
    ASSERT_EQ(texture.edge, made.edge);
    GLuint object = MakeTextureObjectFromPrepared(&texture);
    ASSERT_NE(object, 0u);
    EXPECT_EQ(texture.section, nullptr) << "the prepared texture is freed";
    std::vector<std::vector<uint32_t>> want = TextureLevels(made.scene.textureObject[0]);
    std::vector<std::vector<uint32_t>> got = TextureLevels(object);
    ASSERT_GT(want.size(), 1u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t level = 0; level < want.size(); ++level) {
      auto differs = std::mismatch(want[level].begin(), want[level].end(), got[level].begin());
      EXPECT_TRUE(differs.first == want[level].end())
          << "level " << level << " texel " << (differs.first - want[level].begin()) << std::hex << ": "
          << (differs.first != want[level].end() ? *differs.first : 0) << " made, "
          << (differs.first != want[level].end() ? *differs.second : 0) << " prepared";
    }
    glDeleteTextures(1, &made.scene.textureObject[0]);
    glDeleteTextures(1, &object);
  }
}

}  // namespace
