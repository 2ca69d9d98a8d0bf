// Five includes the engine may not make.
#include "platform/handle_table.h"
#include "platform/clock.h"
#include "platform/gdi/device_context.h"
#include "../platform/internal/platform/backend.h"
#include <SDL.h>
