// The solid list: display list 1, recorded once per scene window creation,
// which draws the whole solid (panel, pyramid or cube) with its pictures.
// Every copy a frame draws is one call of it.
#pragma once

#include "scene/scene_state.h"

constexpr unsigned kSolidList = 1;  // a fixed list number, not one from the allocator

// Makes the texture object of each shown slot of `scene` that still has
// texels and none yet (MakeTextureObject), and records list 1. Needs the
// scene's context current, GL_TEXTURE_2D enabled and the unpack alignment
// at 1; the slots filled and made opaque.
void buildSolidList(Scene& scene);

// How many picture slots the solid the scene's `imageCount` chooses shows:
// slots 0 to the result - 1 (2 on the panel, 5 on the pyramid, 6 on the
// cube).
int SolidSlotCount(const Scene& scene);

// The radius of the smallest ball about the solid's own origin (where the
// spin turns it) that holds the solid the scene's `imageCount` chooses:
// 2 sqrt 2 for the panel, 2 sqrt 3 for the pyramid and the cube.
double SolidBoundingRadius(const Scene& scene);
