// A package as the tool's commands open it: only a regular file (never a
// folder, a FIFO, a device or a link to one), mapped rather than read, so
// that a command touches only the bytes it looks at, whatever the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/glimmerkit/package_inspector.h"

class PackageFile {
 public:
  PackageFile() = default;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile();

  // False, with `error` saying why, when `path` is not a regular file that
  // can be read.
  bool Open(const std::string& path, std::string* error);

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// What info, extract, snapshot and show all do first: open the package and
// inspect it, reporting on standard error, as "glimmerkit COMMAND: ...",
// why it cannot be opened and each damage found. False when there is no
// package to work with: it cannot be opened, or it is no package at all.
bool OpenAndCheckPackage(const char* command, const std::string& path, PackageFile* file, PackageReport* report);

// Says on standard error, as "glimmerkit COMMAND: PATH is not a package:
// ...", when the file is no package at all (a photograph, other data), and
// returns true then; false for a package, however damaged.
bool RefuseNonPackage(const char* command, const std::string& path, const PackageReport& report);
