// The monitors the window system knows (platform/user/monitors.cpp). It asks
// the backend once, on first use, and again when told the display changed.
#pragma once

namespace platform {

// Asks the backend for its monitors again. A layout equal to the one known
// keeps its handles; a changed one gets new handles, and the old ones are
// refused from then on, and every top-level window of ours is posted
// WM_DISPLAYCHANGE. A backend calls this, on the loop's thread, when the
// display reports a change of its monitors; tests call it after changing the
// headless ones.
void RefreshMonitors();

// How many monitors there are (at least one).
int MonitorCount();

}  // namespace platform
