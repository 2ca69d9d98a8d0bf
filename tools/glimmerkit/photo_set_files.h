// A photo set on disk: a package NAME.DAT holds the first six pictures, and
// the folder NAME.set beside it the rest, six a package, in 002.DAT,
// 003.DAT, ... Each member is a complete package of its own, so any engine
// opens it; this engine shows them in turn. Only regular files with such
// names are members: whatever else the folder holds is no part of the set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "package/package_layout.h"

// NAME.set beside NAME.DAT (the package's last extension replaced).
std::filesystem::path PhotoSetFolder(const std::filesystem::path& package);

// "002.DAT" for 2.
std::string PhotoSetMemberName(int number);

// The members of `folder` in number order: regular files (not links) named
// three digits from 002 to 999 and ".DAT". None when there is no such
// folder; a folder that cannot be read gives false with `error`.
bool ListPhotoSetMembers(const std::filesystem::path& folder, std::vector<std::filesystem::path>* members,
                         std::string* error);

// Writes a new set folder in a hidden staging folder beside `folder`, then
// puts it in place in one step (an old set swapped out and removed), so the
// folder is never half-written and a failure leaves the old one as it was.
class PhotoSetWriter {
 public:
  explicit PhotoSetWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Removes the staging folder unless committed.
  ~PhotoSetWriter();
  // Writes the next member (002.DAT first).
  bool Add(const std::vector<uint8_t>& package, std::string* error);
  // Puts the members written in place of the set folder; with none, removes
  // an old set folder (a link in its place is removed, never followed).
  bool Commit(std::string* error);

 private:
  std::filesystem::path folder_;
  std::filesystem::path stage_;
  int written_ = 0;
};
