#include "scene/scene_state.h"

// The slots are the package's pictures: the loader visits the same ones.
int UsedPictureSlots(const Scene& scene) { return PicturesToLoad(scene.settings.imageCount); }
