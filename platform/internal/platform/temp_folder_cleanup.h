// The temporary folder's cleanup, for every way out of the process: the
// replacement folders the kernel service made when the usual folder was
// refused (platform/kernel/temp_folder.h) go with the process.
#pragma once

namespace platform {

// Removes the replacement folders this process made, with whatever it left
// in them. Every way out calls it: ExitProcess, exit, a termination signal
// and a fault no guard takes; it takes no lock and allocates nothing, so a
// signal handler may call it. Does nothing in a forked child.
void RemoveTempFolderReplacements();

}  // namespace platform
