// Opening a file the layer was given by name: only a regular file of a size
// its use can take. A FIFO would block the open or the reads for ever, a
// device (a link to /dev/zero) or a huge sparse file would be read without
// end; all of them are refused before a byte is read.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Opens `hostPath` with the open(2) `flags` (close-on-exec and no
// controlling terminal added; the open itself never waits, and the
// descriptor handed back blocks as usual). Gives the descriptor, or -1 with
// errno set: open's own error, EISDIR for a folder, EACCES for anything else
// that is not a regular file (FIFO, device, socket), EFBIG for a file of
// more than `maxBytes`. A file created or truncated by the open is empty and
// always fits.
int OpenRegularFile(const std::string& hostPath, int flags, uint64_t maxBytes);

}  // namespace platform
