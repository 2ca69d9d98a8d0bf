// The temporary folder's cleanup, for every way out of the process: the
// temporary files this process made there and has not deleted, and the
// replacement folders the kernel service made when the usual folder was
// refused (platform/kernel/temp_folder.h), go with the process.
#pragma once

namespace platform {

// Removes the temporary files this process made in the private folder and
// has not deleted, and the replacement folders it made, with whatever it
// left in them. Every way out calls it: ExitProcess, exit, a termination
// signal's forced end and a fault no guard takes; it takes no lock and
// allocates nothing, so a signal handler, or a thread while others still
// run, may call it. Does nothing in a forked child.
void RemoveTemporaryLeftovers();

}  // namespace platform
