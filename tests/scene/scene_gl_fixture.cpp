/*
 * Fills the scene record's texture slots from colour tables, keeping each slot's texels in the
 * fixture's own buffers. It then runs the creation's GL steps on a bare context and reads drawn
 * frames back. Slots are filled before Build, since Build's alpha fill works on the slot pixels,
 * and Frame draws from what Build set up.
 */
#include "scene_gl_fixture.h"

#include "scene/fixed_state.h"
#include "scene/frame.h"
#include "scene/solid_list.h"
#include "scene/textures.h"

namespace scene_test {

namespace {

// Texels as GDI leaves them: blue, green, red, alpha 0, bottom row first.
void PutTexel(std::vector<uint8_t>& pixels, size_t index, uint32_t rgb) {
  pixels[index * 4] = rgb & 0xFF;
  pixels[index * 4 + 1] = (rgb >> 8) & 0xFF;
  pixels[index * 4 + 2] = (rgb >> 16) & 0xFF;
  // Alpha starts at 0 here; Build's opaque fill raises it to 255 before the texels are used.
  pixels[index * 4 + 3] = 0;
}

}  // namespace

SceneGl::SceneGl(int width, int height)
    : width_(width), height_(height), gl_(width, height), slotPixels_(kPictureSlots) {}

void SceneGl::SolidSlot(int slot, uint32_t rgb, int edge) {
  std::vector<uint8_t>& pixels = slotPixels_[slot];
  // The scene keeps only a raw pointer into this vector, taken after assign, since assign may
  // reallocate. The vector lives as long as the fixture.
  pixels.assign(size_t(edge) * edge * 4, 0);
  for (size_t i = 0; i < size_t(edge) * edge; ++i) PutTexel(pixels, i, rgb);
  state_.textureEdge[slot] = edge;
  state_.texturePixels[slot] = pixels.data();
}

void SceneGl::QuadrantSlot(int slot, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                           uint32_t bottomRight) {
  const int edge = 2;
  std::vector<uint8_t>& pixels = slotPixels_[slot];
  pixels.assign(edge * edge * 4, 0);
  PutTexel(pixels, 0, bottomLeft);  // the first row in memory is the bottom one
  PutTexel(pixels, 1, bottomRight);
  // Rows run bottom first, so texels 2 and 3 form the top row.
  PutTexel(pixels, 2, topLeft);
  PutTexel(pixels, 3, topRight);
  state_.textureEdge[slot] = edge;
  state_.texturePixels[slot] = pixels.data();
}

void SceneGl::Build() {
  FillOpaqueAlpha(state_);
  SetTextureUploadState();
  buildSolidList(state_);
  SetFixedTextureState();
  SetSceneProjection(width_, height_);
}

std::vector<uint32_t> SceneGl::Frame(FrameDepth depth) {
  DrawSceneFrame(state_, depth);
  return gl_.Read();
}

int LitRunAcross(const SceneGl& scene, const std::vector<uint32_t>& frame, int y) {
  int lit = 0;
  // Every non-black pixel on the row counts, so the count is a width only while the lit pixels
  // form one run.
  for (int x = 0; x < scene.width(); ++x)
    if (scene.At(frame, x, y) != kBlack) ++lit;
  return lit;
}

}  // namespace scene_test
