// The registry file on disk: where it lives, reading it, and changing it
// safely when several processes share it.
#pragma once

#include <functional>
#include <string>

#include "registry_text.h"
#include "win32/types.h"

namespace platform {

// $GLIMMER_REGISTRY, else $XDG_CONFIG_HOME/glimmerkit/user.reg, else
// ~/.config/glimmerkit/user.reg.
std::string RegistryFilePath();

// Reads the file as it stands. A missing file, and one that is no settings
// file at all, read as empty. ERROR_SUCCESS or the error met: ERROR_CANTREAD
// for a path that is no regular file (a FIFO, a link to a device) or one
// larger than kMaxSettingsFileBytes, which is never read.
LONG LoadRegistry(RegistryText* registry);

// A change of the registry: edits the contents, tells whether anything
// changed, and gives the call's result.
using RegistryChange = std::function<LONG(RegistryText* registry, bool* changed)>;

// Runs `change` on the current contents under an exclusive lock (flock on
// the file's ".lock" companion), and when it changed something, writes the
// result to a temporary file, syncs it to disk and renames it over the old
// file: readers see the old file or the new one, never a part, and two
// writers never lose each other's values. A file that is no settings file
// at all (no header) is first renamed aside (".unreadable-TIME"), never overwritten. A file that
// is a link is written through to its target, which is also what is locked.
// A read-only file (no write permission for its owner) is never replaced: a
// change gives ERROR_ACCESS_DENIED. A path that is no regular file gives
// ERROR_CANTREAD and is left alone. A writer killed half-way leaves at most
// the temporary file, which the next change removes.
LONG ChangeRegistry(const RegistryChange& change);

}  // namespace platform
