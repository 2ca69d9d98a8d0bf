// Copying and comparing files a buffer at a time, so that a saver's folder
// of any size goes through a bounded amount of memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Copies the regular file `from` (never a FIFO, a device or a link to one)
// to the new file `to`, and refuses, removing `to`, once more than `largest`
// bytes come, the most `kind` (a song, a package) may have: the limit holds
// while reading, whatever size the file claims. False with `error` saying why.
bool CopyFileBounded(const std::filesystem::path& from, const std::filesystem::path& to, uint64_t largest,
                     const char* kind, std::string* error);

// False, with `error` saying why, when `path` is no regular file or holds
// more than `largest` bytes by its size; nothing of it is read.
bool CheckFileBounded(const std::filesystem::path& path, uint64_t largest, const char* kind, std::string* error);

// True when `a` and `b` are regular files holding the same bytes: their
// sizes first, then a buffer at a time.
bool SameFileBytes(const std::filesystem::path& a, const std::filesystem::path& b);
