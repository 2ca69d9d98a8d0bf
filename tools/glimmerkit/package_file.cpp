/*
 * Opens a package read-only and maps it, so inspection reads bytes in place; the mapping lives
 * until the PackageFile is destroyed. OpenAndCheckPackage joins Open and InspectPackage, reporting
 * through CommandError, and RefuseNonPackage turns a non-empty notAPackage into an error.
 */
#include "tools/glimmerkit/package_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/glimmerkit/commands.h"

PackageFile::~PackageFile() {
  // Only a non-empty file is mapped; an empty one leaves data_ null, so nothing is unmapped.
  if (data_ != nullptr) munmap(data_, size_);
}

bool PackageFile::Open(const std::string& path, std::string* error) {
  // Without blocking: opening a FIFO for reading would wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *error = "cannot read " + path + ": " + strerror(errno);
    close(fd);
    return false;
  }
  // Tested on the opened descriptor rather than the path, so the file checked is the one mapped.
  if (!S_ISREG(info.st_mode)) {
    *error = path + (S_ISDIR(info.st_mode) ? " is a folder" : " is not a regular file") + ", not a package";
    close(fd);
    return false;
  }
  size_ = static_cast<size_t>(info.st_size);
  // mmap of zero bytes fails, so an empty file opens with null data and size 0, which
  // InspectPackage reads as all zeros.
  if (size_ > 0) {
    void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      *error = "cannot read " + path + ": " + strerror(errno);
      size_ = 0;
      close(fd);
      return false;
    }
    data_ = static_cast<uint8_t*>(mapped);
  }
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  return true;
}

bool OpenAndCheckPackage(const char* command, const std::string& path, PackageFile* file, PackageReport* report) {
  std::string error;
  if (!file->Open(path, &error)) {
    CommandError(command, error);
    return false;
  }
  *report = InspectPackage(file->data(), file->size());
  // Damage is reported but does not fail the open; only a file that is no package does.
  for (const std::string& problem : report->problems) CommandError(command, "damaged: " + problem);
  return !RefuseNonPackage(command, path, *report);
}

bool RefuseNonPackage(const char* command, const std::string& path, const PackageReport& report) {
  if (report.notAPackage.empty()) return false;
  CommandError(command, path + " is not a package: " + report.notAPackage);
  return true;
}
