// What other services need of the dialog manager (platform/dialogs): ending
// the modal dialogs that run, as the end of a session does.
#pragma once

#include "win32/types.h"

namespace platform {

// Ends every modal dialog whose run has not ended yet with `result`, as
// EndDialog would; returns how many dialog runs are still on the stack (the
// ones just ended included), 0 when no dialog runs.
int EndRunningDialogs(INT_PTR result);

}  // namespace platform
