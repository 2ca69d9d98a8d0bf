#include "scene/textures.h"

#include "scene/scene_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "package/dib_reader.h"

int TextureEdge(int size) {
  // Halve until nothing is left, at most 16 times: a negative value never
  // reaches 0 and so gets the largest edge, like any value above 65535.
  int halvings = 0;
  while (size != 0 && halvings < 16) {
    size >>= 1;
    ++halvings;
  }
  return halvings == 0 ? 0 : 1 << (halvings - 1);
}

void FillOpaqueAlpha(Scene& scene) {
  for (int slot = 0; slot < UsedPictureSlots(scene); ++slot) {
    // A slot whose DIB section could not be made has no pixels; MakeTexture
    // leaves its edge at 0, but the pointer is checked all the same.
    if (scene.textureEdge[slot] == 0 || scene.texturePixels[slot] == nullptr) continue;
    size_t texels = size_t(scene.textureEdge[slot]) * size_t(scene.textureEdge[slot]);
    BYTE* pixel = scene.texturePixels[slot];
    for (size_t i = 0; i < texels; ++i) pixel[i * 4 + 3] = 255;
  }
}

namespace {

// Deletes the slot's DIB section, and with it the texels.
void ReleaseTexelCopy(Scene& scene, int slot) {
  if (scene.textureBitmap[slot] != nullptr) DeleteObject(scene.textureBitmap[slot]);
  scene.textureBitmap[slot] = nullptr;
  scene.texturePixels[slot] = nullptr;
}

// The largest texture edge the current context takes, 0 when no context is
// current (a context that could not be made): there is then nothing to
// draw the texture with.
int MaxTextureEdge() {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return largest > 0 ? largest : 0;
}

}  // namespace

int TextureEdgeLimitForHeight(int64_t screenHeight) {
  int budgetEdge = 1;
  while (size_t(budgetEdge) * 2 * size_t(budgetEdge) * 2 * 4 <= kTextureBudgetBytes) budgetEdge *= 2;
  if (screenHeight <= 0) return budgetEdge;
  // The nearest face, 1.28 times the height (32/25), and the powers of two
  // on either side of it: the larger one when the face is more than the
  // square root of two times the smaller.
  int64_t face = std::min<int64_t>(screenHeight, int64_t(1) << 24) * 32 / 25;
  int64_t below = TextureEdge(int(std::min<int64_t>(face, 65535)));
  int64_t edge = face * face > 2 * below * below ? below * 2 : below;
  return int(std::min<int64_t>(budgetEdge, edge));
}

int TextureEdgeLimit(HWND window) {
  int64_t height = 0;
  RECT client{};
  if (window != nullptr && GetClientRect(window, &client)) height = client.bottom - client.top;
  if (height <= 0) height = GetSystemMetrics(SM_CYSCREEN);
  return TextureEdgeLimitForHeight(height);
}

int SceneTextureEdgeLimit(const Scene& scene, HWND window) {
  return scene.screenHeight > 0 ? TextureEdgeLimitForHeight(scene.screenHeight) : TextureEdgeLimit(window);
}

namespace {

// The edge of the texture made of `dib`: TextureEdge of its mean side,
// capped by the context's largest and by the screen's limit.
int TextureEdgeOf(PackedDib dib, int largestEdge, int edgeLimit) {
  // The mean side, in 64 bits so that no pair of header values overflows.
  int edge = TextureEdge(int((int64_t(DibWidth(dib)) + int64_t(DibHeight(dib))) / 2));
  if (edge >= largestEdge) edge = largestEdge;
  return std::min(edge, edgeLimit);
}

// A square 32-bit DIB section `edge` texels on a side with `dib` shrunk
// onto it through `palette` (when given), each texel the mean of the
// pixels it covers; null when the section cannot be made.
HBITMAP StretchedSection(HDC memoryDc, PackedDib dib, int edge, HPALETTE palette, BYTE** texels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = edge;
  info.bmiHeader.biHeight = edge;  // bottom-up rows: the first row is texture row t = 0
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) DeleteObject(section);
    return nullptr;
  }
  HGDIOBJ previous = SelectObject(memoryDc, section);
  if (palette != nullptr) {
    SelectPalette(memoryDc, palette, TRUE);
    RealizePalette(memoryDc);
  }
  // Each texel is the mean of the picture's pixels it covers: dropping
  // the rows and columns between kept ones (COLORONCOLOR) makes
  // photographs jagged and the solid's faces sparkle.
  SetStretchBltMode(memoryDc, HALFTONE);
  DrawPackedDib(memoryDc, 0, 0, edge, edge, dib, 0, 0, DibWidth(dib), DibHeight(dib), SRCCOPY);
  GdiFlush();  // the pixels complete in memory before OpenGL reads them
  if (previous != nullptr) SelectObject(memoryDc, previous);
  *texels = static_cast<BYTE*>(bits);
  return section;
}

void MakeOpaque(BYTE* texels, int edge) {
  size_t count = size_t(edge) * size_t(edge);
  for (size_t i = 0; i < count; ++i) texels[i * 4 + 3] = 255;
}

}  // namespace

int MakeTexture(Scene& scene, HWND window, int slot) {
  PackedDib& dibSlot = scene.loading.pictureDib[slot];
  PackedDib dib = dibSlot;
  if (dib == nullptr) return 0;
  int edge = TextureEdgeOf(dib, MaxTextureEdge(), SceneTextureEdgeLimit(scene, window));

  ReleaseTexelCopy(scene, slot);
  scene.textureEdge[slot] = 0;

  if (edge > 0) {
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    ReleaseDC(window, windowDc);
    BYTE* texels = nullptr;
    // A section that cannot be made leaves the slot without a texture (edge
    // 0): the alpha fill and the solid list then pass it by, as an empty slot.
    HBITMAP section = StretchedSection(memoryDc, dib, edge, scene.scenePalette, &texels);
    if (section != nullptr) {
      scene.textureBitmap[slot] = section;
      scene.texturePixels[slot] = texels;
      scene.textureEdge[slot] = edge;
    }
    DeleteDC(memoryDc);
  }

  FreePackedDib(dib);
  dibSlot = nullptr;
  return 1;
}

namespace {

// Halves a square BGRA image of `edge` texels into `out`: each texel of the
// result is the rounded mean of the 2 x 2 texels it covers. `out` may be
// `texels` itself: texel i of the result is written only after every texel
// it is made from (all at i or beyond) has been read.
void Halve(const BYTE* texels, int edge, BYTE* out) {
  int half = edge / 2;
  for (int y = 0; y < half; ++y) {
    const BYTE* upper = texels + size_t(2 * y) * size_t(edge) * 4;
    const BYTE* lower = upper + size_t(edge) * 4;
    for (int x = 0; x < half; ++x, upper += 8, lower += 8, out += 4)
      for (int c = 0; c < 4; ++c) out[c] = BYTE((upper[c] + upper[c + 4] + lower[c] + lower[c + 4] + 2) / 4);
  }
}

void HalveInPlace(BYTE* texels, int edge) { Halve(texels, edge, texels); }

}  // namespace

// The texture object replaces the display list's copy of the image: the list
// only binds it, so a frame does not copy up to six images per drawn copy.
// The object carries its own filters and wrap mode (texture parameters
// belong to the object). A face is mostly far smaller than its picture: the
// object keeps a chain of halved images and a face samples the level
// nearest its own size, linearly. Sampling every n-th texel of the full
// image instead made photographs sparkle as the solid turned, and cost
// more: the scattered reads of a large image are what a software
// rasteriser spends a frame on. The halved images are made here, each from
// the one before, in the texel copy's own memory: OpenGL's own generation
// draws them, and the first drawing compiles its shaders, 90 ms of the
// saver's start.
namespace {

// The bound texture's filters and wrap mode (they belong to the object).
void SetTextureObjectParameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

}  // namespace

void MakeTextureObject(Scene& scene, int slot) {
  if (scene.textureEdge[slot] == 0 || scene.texturePixels[slot] == nullptr) return;
  glGenTextures(1, &scene.textureObject[slot]);
  glBindTexture(GL_TEXTURE_2D, scene.textureObject[slot]);
  SetTextureObjectParameters();
  int edge = scene.textureEdge[slot];
  BYTE* texels = scene.texturePixels[slot];
  glTexImage2D(GL_TEXTURE_2D, 0, 4, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels);
  for (int level = 1; edge > 1; ++level) {
    HalveInPlace(texels, edge);
    edge /= 2;
    glTexImage2D(GL_TEXTURE_2D, level, 4, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // GL holds the texels now; a second copy of six large pictures was most
  // of the saver's memory.
  ReleaseTexelCopy(scene, slot);
}

void PrepareTexture(PackedDib dib, int largestEdge, int edgeLimit, PreparedTexture* texture) {
  *texture = PreparedTexture{};
  if (dib == nullptr) return;
  int edge = TextureEdgeOf(dib, largestEdge, edgeLimit);
  if (edge <= 0) return;
  HDC memoryDc = CreateCompatibleDC(nullptr);
  BYTE* top = nullptr;
  HBITMAP section = StretchedSection(memoryDc, dib, edge, nullptr, &top);
  DeleteDC(memoryDc);
  if (section == nullptr) return;
  MakeOpaque(top, edge);
  // The smaller levels, each halved from the one before, as
  // MakeTextureObject halves them in place.
  size_t smallerBytes = 0;
  for (int side = edge / 2; side >= 1; side /= 2) smallerBytes += size_t(side) * size_t(side) * 4;
  BYTE* smaller = smallerBytes != 0 ? static_cast<BYTE*>(malloc(smallerBytes)) : nullptr;
  if (smallerBytes != 0 && smaller == nullptr) {
    DeleteObject(section);
    return;
  }
  const BYTE* from = top;
  BYTE* to = smaller;
  for (int side = edge; side > 1; side /= 2) {
    Halve(from, side, to);
    from = to;
    to += size_t(side / 2) * size_t(side / 2) * 4;
  }
  *texture = PreparedTexture{edge, section, top, smaller};
}

void FreePreparedTexture(PreparedTexture* texture) {
  if (texture->section != nullptr) DeleteObject(texture->section);
  free(texture->smaller);
  *texture = PreparedTexture{};
}

GLuint MakeTextureObjectFromPrepared(PreparedTexture* texture) {
  if (texture->edge == 0) return 0;
  GLuint object = 0;
  glGenTextures(1, &object);
  glBindTexture(GL_TEXTURE_2D, object);
  SetTextureObjectParameters();
  int edge = texture->edge;
  glTexImage2D(GL_TEXTURE_2D, 0, 4, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texture->top);
  const BYTE* level = texture->smaller;
  for (int number = 1; edge > 1; ++number) {
    edge /= 2;
    glTexImage2D(GL_TEXTURE_2D, number, 4, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, level);
    level += size_t(edge) * size_t(edge) * 4;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  FreePreparedTexture(texture);
  return object;
}

void ReleaseTexelCopies(Scene& scene) {
  for (int slot = 0; slot < kPictureSlots; ++slot) ReleaseTexelCopy(scene, slot);
}
