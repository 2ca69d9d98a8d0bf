// Writing a file so that it is either the old one or the whole new one:
// the bytes go to a temporary file in the same folder, which is flushed to
// disk and renamed over the old one. A failure leaves no temporary behind;
// a writer killed while writing leaves .NAME.write-XXXXXX beside NAME.
#pragma once

#include <string>
#include <sys/types.h>

// The file gets `mode` less the umask, as a newly made file would; with
// `exactMode`, `mode` itself (a file rewritten keeps the mode it had).
bool ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode, std::string* error,
                 bool exactMode = false);
