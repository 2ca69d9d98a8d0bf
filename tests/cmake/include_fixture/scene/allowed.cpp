// Every include here is the engine's to make.
#include <cstdio>
#include <GL/gl.h>
#include "win32.h"
#include "win32/gdi.h"
#include "scene/scene_state.h"
#include "scene_state.h"
