/*
 * The display counts as 8-bit only when GLIMMER_PIXEL_FORMAT reads "8".
 */
#include "platform/display_format.h"

#include "platform/config.h"

namespace platform::gdi {

bool DisplayIsPalettised() { return EnvOr("GLIMMER_PIXEL_FORMAT", "32") == "8"; }

}  // namespace platform::gdi
