// Whole files in and out, for the tool's commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False (with `error` saying why) when the file cannot be read whole, is not
// a regular file, or is larger than `largest` bytes, the most `kind` (a song,
// a package) may have: then nothing of it is read. No more is read than the
// size the file system states: a file that gives more (one of /proc, one that
// grows) is refused, so the limit holds while reading.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error,
                   uint64_t largest = UINT64_MAX, const char* kind = "a file");
bool WriteFileBytes(const std::string& path, const uint8_t* bytes, size_t size, std::string* error);
inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  return WriteFileBytes(path, bytes.data(), bytes.size(), error);
}
