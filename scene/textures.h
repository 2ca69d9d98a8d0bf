// Pictures to textures: each loaded picture is stretched by GDI into a square,
// power-of-two, 32-bit DIB section whose memory is the texture image (bytes
// blue, green, red, alpha, bottom row first).
#pragma once

#include "scene/scene_state.h"
#include "win32.h"

#include <cstddef>
#include <cstdint>

// The texture edge for a picture whose mean side is `size`: the largest power
// of two not above it for 1 to 65535, 32768 above that and for negative
// values, 0 for 0.
int TextureEdge(int size);

// No picture's texture holds more than this many bytes of texels (its
// smaller levels add a third): a 65000 x 1000 picture took 2.2 GB and
// eleven seconds to load before.
constexpr size_t kTextureBudgetBytes = size_t(64) << 20;

// The largest texture edge worth making for a scene on a screen
// `screenHeight` pixels high: the power of two nearest (by ratio) to the
// size of a face at its very nearest, and never beyond the texel budget.
// The projection's vertical angle is fixed, so a face's size on screen
// follows the height alone: the solid's faces are mostly a few hundred
// pixels across and at their nearest (an orbit bringing a face to 3 units
// from the eye) 1.28 times the screen's height. The nearest power of two
// shows such a face from a texture at most 1.41 times smaller or larger
// than it: 512 texels at 640 x 480, 1024 from 1280 x 720 to 1920 x 1080,
// 2048 from 1920 x 1200 to 3840 x 2160. Twice the edge costs four times the
// memory and loading time of every picture (six pictures at 2048 took
// 134 MB); half of it magnified the nearest faces of a 720-line screen
// twice over.
int TextureEdgeLimitForHeight(int64_t screenHeight);

// The limit for a screen as high as `window`'s client area (the display's
// when there is no window or it has no size).
int TextureEdgeLimit(HWND window);

// The limit for the scene `scene` in its window `window`: that of the
// screen it shows on (`scene.screenHeight`, which a banner line below the
// window does not shorten), else that of the window.
int SceneTextureEdgeLimit(const Scene& scene, HWND window);

// Turns the picture of the scene's `slot` into its texture: a square DIB
// section of TextureEdge(mean side) texels (capped by the current context's
// largest texture and by SceneTextureEdgeLimit of the scene window `window`), the
// picture shrunk onto it through `scenePalette` with each texel the mean of
// the pixels it covers, then the picture released. Returns 0 when the slot
// holds no picture, else 1. When no context is current (none could be made)
// or the DIB section cannot be made, the slot ends without a texture (edge
// 0), as an empty slot.
int MakeTexture(Scene& scene, HWND window, int slot);

// Sets every alpha byte of every slot's texture to 255: GDI leaves alpha at 0,
// and the decal texture environment would then show no picture at all.
void FillOpaqueAlpha(Scene& scene);

// Puts the slot's texels (opaque already) into a texture object of its own,
// `textureObject[slot]`, with its smaller levels (each texel the mean of the
// 2 x 2 it covers one level up) and a filter that uses them, then releases
// the texel copy (the DIB section), which the smaller levels are made in.
// Needs the scene's context current and the unpack alignment at 1; a slot
// without texels is left without an object.
void MakeTextureObject(Scene& scene, int slot);

// Deletes what is left of the slots' DIB sections (the textures of slots
// the solid does not show). The slots keep their edges.
void ReleaseTexelCopies(Scene& scene);

// PreparedTexture (scene/picture_preparation.h): prepares the texture of `dib` (left as it is) for a scene whose context
// takes textures up to `largestEdge` texels and whose screen's limit is
// `edgeLimit`. Uses only memory device contexts and DIB sections of its
// own, never a window or a context.
void PrepareTexture(PackedDib dib, int largestEdge, int edgeLimit, PreparedTexture* texture);

// Frees what a prepared texture holds, and empties it.
void FreePreparedTexture(PreparedTexture* texture);

// A texture object of its own from `texture` (freed after); 0 for a
// prepared texture without an image. The scene's context current and the
// unpack alignment at 1.
GLuint MakeTextureObjectFromPrepared(PreparedTexture* texture);
