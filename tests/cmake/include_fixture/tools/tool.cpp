// A tool may use the testing surface, never an internal.
#include "platform/clock.h"
#include "win32.h"
#include "platform/backend.h"
