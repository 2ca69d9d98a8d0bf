// A service reaches the shared headers freely, another service's folder never.
#include "platform/backend.h"
#include "win32.h"
#include "../gdi/device_context.h"
