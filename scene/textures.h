// Pictures to textures: each loaded picture is stretched by GDI into a square,
// power-of-two, 32-bit DIB section whose memory is the texture image (bytes
// blue, green, red, alpha, bottom row first).
#pragma once

#include "scene/scene_state.h"
#include "win32.h"

#include <cstddef>

// The texture edge for a picture whose mean side is `size`: the largest power
// of two not above it for 1 to 65535, 32768 above that and for negative
// values, 0 for 0.
int TextureEdge(int size);

// No picture's texture holds more than this many bytes of texels (its
// smaller levels add a third): a 65000 x 1000 picture took 2.2 GB and
// eleven seconds to load before.
constexpr size_t kTextureBudgetBytes = size_t(64) << 20;

// The largest texture edge worth making for the scene window `window`: the
// largest power of two not above 4/3 of the window's height (the screen's
// when the window has no size), and never beyond the texel budget. The
// solid's faces are mostly a few hundred pixels across and at their very
// nearest (an orbit bringing a face to 3 units from the eye) 1.28 times the
// window's height, whatever its width: 512 texels at 640 x 480, 1024 from
// 1024 x 768 to 2560 x 1440, 2048 at 3840 x 2160. Twice the edge costs four
// times the memory and loading time of every picture (six pictures at 2048
// took 134 MB) for detail that only the nearest moments of an orbit show.
int TextureEdgeLimit(HWND window);

// Turns the picture of the scene's `slot` into its texture: a square DIB
// section of TextureEdge(mean side) texels (capped by the current context's
// largest texture and by TextureEdgeLimit of the scene window `window`), the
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
