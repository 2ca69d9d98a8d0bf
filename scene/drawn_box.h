// The box of the window a frame's solids cover, so that the swap shows only
// what changed: this frame's solids and where last frame's were (the rest is
// the cleared background in both). Boxes are GL window coordinates, from the
// bottom left; an empty box is none known.
#pragma once

#include "scene/scene_state.h"
#include "win32.h"

// The box the solid list covers when drawn with the current matrices and
// viewport (the cube from -2 to 2 every solid fits, projected), a pixel
// wider each way for rounding; the whole viewport when part of the cube
// lies at or behind the viewer.
RECT SolidWindowBox();

// Hints the swap to come (glAddSwapHintRectWIN, where the context offers it)
// with `drawn` and the box the scene's last frame covered, and keeps `drawn`
// for the next frame. Without a box of the last frame it hints nothing, and
// the swap shows the whole frame.
void HintChangedBox(Scene& scene, const RECT& drawn);
